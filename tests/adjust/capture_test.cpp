#include "adjust/capture.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace nb {
namespace {

// A session whose picture of w x h is chosen and marked as sampled; the pad is cleared white.
using Loaded = test::Sampled;

// The paint channels at (x, y) as one colour value, for comparing with the pad.
uint32_t PaintAt(const WorkState& st, int x, int y) {
  return RGB(st.PaintR(x, y), st.PaintG(x, y), st.PaintB(x, y));
}

TEST(CaptureSketchPad, WhitePadGives255AndRowsBelowItsPictureBlack) {
  struct Case {
    int w, h;      // picture size, which fixes Aspect
    int padRows;   // pixel rows of the pad: Aspect x 510, a fraction covering its pixel
    int lastRow;   // floor(Aspect x 511)
    int progress;  // HScroll2 after the last row
  } cases[] = {{4, 3, 383, 383, 506}, {4, 2, 255, 255, 505}, {10, 6, 306, 306, 505}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    Loaded f(c.w, c.h);
    Session& s = f.s();
    ASSERT_EQ(s.Picture4.Height(), c.padRows);
    s.st.PaintR.Fill(515, c.lastRow + 1, 7);  // marks what the capture must leave alone

    CaptureSketchPad(s);

    int wrong = 0;
    for (int y = 0; y <= c.lastRow; ++y) {
      const double want = y < c.padRows ? 255 : 0;
      for (int x = 0; x <= 511; ++x) {
        wrong +=
            s.st.PaintR(x, y) != want || s.st.PaintG(x, y) != want || s.st.PaintB(x, y) != want;
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(s.st.PaintR(0, c.lastRow + 1), 7);  // the row below the area
    EXPECT_EQ(s.panel.HScroll2.Value(), c.progress);
  }
}

TEST(CaptureSketchPad, NeverReadsColumnsPast511) {
  Loaded f;
  Session& s = f.s();
  ASSERT_EQ(s.Picture4.Width(), 516);
  for (int x = 512; x < 516; ++x) s.Picture4.PSetAt(x, 10, RGB(255, 0, 0));
  s.st.PaintR.Fill(515, 383, 7);

  CaptureSketchPad(s);

  for (int x = 512; x < 516; ++x) EXPECT_EQ(s.st.PaintR(x, 10), 7) << x;
}

TEST(CaptureSketchPad, ReadsEachChannelExactlyInEitherPersistenceMode) {
  struct Case {
    int x, y;
    uint32_t color;
  } cases[] = {
      {0, 0, RGB(10, 200, 100)},  {511, 382, 65535},    {1, 1, RGB(0, 0, 255)},
      {300, 200, RGB(255, 0, 0)}, {2, 2, RGB(0, 0, 0)}, {511, 0, RGB(1, 2, 3)},
  };
  for (const bool persistent : {false, true}) {
    SCOPED_TRACE(persistent ? "persistence on" : "persistence off");
    Loaded f;
    Session& s = f.s();
    if (persistent) s.PersistSketchPad();
    for (const Case& c : cases) s.Picture4.PSetAt(c.x, c.y, c.color);

    CaptureSketchPad(s);

    for (const Case& c : cases) EXPECT_EQ(PaintAt(s.st, c.x, c.y), c.color) << c.x << "," << c.y;
    EXPECT_EQ(s.st.PaintR(0, 0), 10);
    EXPECT_EQ(s.st.PaintG(0, 0), 200);
    EXPECT_EQ(s.st.PaintB(0, 0), 100);
    EXPECT_EQ(s.st.PaintB(511, 382), 0);  // 65535 has no blue
  }
}

TEST(CaptureArea, AnEmptyAreaReadsNothing) {
  Loaded f;
  Session& s = f.s();
  s.Picture4.PSetAt(0, 0, RGB(1, 2, 3));
  s.st.PaintR(0, 0) = 7;
  for (const Area empty : {Area{-1, -1}, Area{-1, 10}, Area{10, -1}}) {
    CaptureArea(s.Picture4, empty, s.st.Paint, RowProgress());
    EXPECT_EQ(s.st.PaintR(0, 0), 7) << empty.lastX << "," << empty.lastY;
  }
}

TEST(ReplotArea, PlotsTheGridsAsTheColourFunctionTakesThem) {
  Loaded f;
  Session& s = f.s();
  WorkState& st = s.st;
  st.PaintR.Fill(515, 383, 0);
  st.PaintG.Fill(515, 383, 0);
  st.PaintB.Fill(515, 383, 0);
  struct Case {
    int x, y;
    double r, g, b;
    uint32_t want;
  } cases[] = {
      {0, 0, 300, 10.5, -5, RGB(255, 10, 0)},     // capped, half to even, negative to 0
      {511, 382, 11.5, 0, 255, RGB(12, 0, 255)},  // the far corner of the pad
      {512, 5, 40, 40, 40, kWhite},               // beyond column 511: not plotted
  };
  for (const Case& c : cases) {
    st.PaintR(c.x, c.y) = c.r;
    st.PaintG(c.x, c.y) = c.g;
    st.PaintB(c.x, c.y) = c.b;
  }

  ReplotArea(st.Paint, AreaOf(s.Aspect(), 511), s.Picture4, s.Rows(516));

  for (const Case& c : cases) EXPECT_EQ(s.Picture4.PointAt(c.x, c.y), c.want) << c.x;
  EXPECT_EQ(s.Picture4.PointAt(100, 100), 0);
  EXPECT_EQ(s.panel.HScroll2.Value(), 506);
}

}  // namespace
}  // namespace nb
