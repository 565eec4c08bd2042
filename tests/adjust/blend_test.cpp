/*
 * Tests the blend of the photo over the painting, first through BlendArea on one pixel and then
 * through Command5Click on a whole pad. The first blend captures the painting, and later blends
 * start from that capture until a saturation change asks for a new one.
 */
#include "adjust/blend.h"

#include <gtest/gtest.h>

#include <string>

#include "adjust/saturation.h"
#include "test_support.h"

namespace nb {
namespace {

using Loaded = test::Sampled;

const uint32_t kPainting = RGB(10, 200, 100);
const uint32_t kPhoto = RGB(250, 20, 60);

// The whole pad (516 x 383 pixels) shows the painting; the sampled grids hold the photo.
void Prepare(Session& s) {
  for (int y = 0; y < s.Picture4.Height(); ++y)
    for (int x = 0; x < s.Picture4.Width(); ++x) s.Picture4.PSetAt(x, y, kPainting);
  // The grids are filled larger than the pad, with 387 rows against its 383.
  s.st.SrcR.Fill(516, 387, 250);
  s.st.SrcG.Fill(516, 387, 20);
  s.st.SrcB.Fill(516, 387, 60);
}

// Counts the pad pixels that differ from want(x, y).
template <class Want>
int Mismatches(const Session& s, Want want) {
  int n = 0;
  for (int y = 0; y < s.Picture4.Height(); ++y)
    for (int x = 0; x < s.Picture4.Width(); ++x) n += s.Picture4.PointAt(x, y) != want(x, y);
  return n;
}

TEST(BlendArea, WeighsThePhotoByTheLevelAndFloorsTheMix) {
  struct Case {
    double level;
    int32_t photo;
    double painting;
    int want;
  } cases[] = {
      {3, 200, 100, 130},  {0, 200, 100, 100},
      {10, 200, 100, 200}, {5, 0, 255, 127},  // floor, not rounding: 127.5
      {10, 300, 0, 255},                      // a saturated source above 255
      {10, -40, 0, 0},
  };
  Loaded f;
  Session& s = f.s();
  WorkState& st = s.st;
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + ", photo " + std::to_string(c.photo));
    st.SrcR(7, 9) = st.SrcG(7, 9) = st.SrcB(7, 9) = c.photo;
    st.PaintR(7, 9) = st.PaintG(7, 9) = st.PaintB(7, 9) = c.painting;
    BlendArea(st.Source(), st.Paint, BlendSettings{c.level}, AreaOf(s.Aspect(), 511), s.Picture4,
              s.Rows(516));
    EXPECT_EQ(s.Picture4.PointAt(7, 9), RGB(c.want, c.want, c.want));
  }
}

TEST(Command5, Level10ShowsThePhotoFromRowAndColumnOne) {
  Loaded f;
  Session& s = f.s();
  Prepare(s);
  s.panel.HScroll5.SetValue(10);
  const int beeps = f.services.beeps;

  Command5Click(s);

  // Row 0, column 0 and the columns past 511 keep the painting.
  EXPECT_EQ(
      Mismatches(s, [](int x, int y) { return x >= 1 && y >= 1 && x <= 511 ? kPhoto : kPainting; }),
      0);
  EXPECT_TRUE(s.st.CanvasCaptured);
  EXPECT_EQ(s.panel.HScroll2.Value(), 506);
  EXPECT_EQ(f.services.beeps, beeps + 1);
}

TEST(Command5, LaterLevelsStartFromTheSameCapture) {
  Loaded f;
  Session& s = f.s();
  Prepare(s);
  s.panel.HScroll5.SetValue(5);
  Command5Click(s);
  // Half of each: (250 + 10) / 2 = 130, (20 + 200) / 2 = 110 and (60 + 100) / 2 = 80.
  ASSERT_EQ(s.Picture4.PointAt(5, 5), RGB(130, 110, 80));

  s.panel.HScroll5.SetValue(0);
  Command5Click(s);

  // Level 0 gives back the plain painting, so the second blend started from the capture and not
  // from the pad the first blend mixed.
  EXPECT_EQ(Mismatches(s, [](int, int) { return kPainting; }), 0);
}

TEST(Command5, CapturesAgainAfterASaturationChange) {
  Loaded f;
  Session& s = f.s();
  Prepare(s);
  s.panel.HScroll5.SetValue(5);
  Command5Click(s);
  const uint32_t mixed = RGB(130, 110, 80);

  Command8Click(s);  // at 0 % it changes no colour, only asks for a new capture
  ASSERT_FALSE(s.st.CanvasCaptured);
  s.panel.HScroll5.SetValue(0);
  Command5Click(s);

  // The capture now holds the mixed pad, so level 0 gives the mix back.
  EXPECT_EQ(
      Mismatches(s, [&](int x, int y) { return x >= 1 && y >= 1 && x <= 511 ? mixed : kPainting; }),
      0);
}

TEST(Command5, TheSliderOverwritesATypedLevel) {
  Loaded f;
  Session& s = f.s();
  Prepare(s);
  s.panel.HScroll5.SetValue(0);
  s.panel.Text37.SetText("10");

  Command5Click(s);

  // The slider's level is the one used, and the text box is set to it.
  EXPECT_EQ(s.panel.Text37.Text(), "0");
  EXPECT_EQ(Mismatches(s, [](int, int) { return kPainting; }), 0);
}

}  // namespace
}  // namespace nb
