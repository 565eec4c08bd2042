/*
 * Tests DrawLines, which turns each source channel into a line colour by its own factor over the
 * whole work area and, when given a pad, plots the masked cells. The cases show the rules: the
 * product is floored, capped at 255, and a cell whose line colour has a channel of 250 or more is
 * not plotted, while 249 is. Cells off the mask still get a line colour but stay white on the pad.
 * Without a pad only the colour grids change and the progress slider still advances.
 */
#include "line/draw_lines.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace nb {
namespace {

// Packs red into the low byte, green into the next and blue into the third, the layout PointAt
// returns.
constexpr uint32_t Rgb(int r, int g, int b) {
  return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16;
}

// The lines over the pad's work area of the session, plotted on its pad or not.
void Draw(Session& s, double r, double g, double b, bool plot, double divisor = 0) {
  // The area is the pad's work area for the session's aspect, and a null pad makes DrawLines fill
  // the colours without plotting.
  WorkState& st = s.st;
  const double factor[3] = {r, g, b};
  DrawLines(st.Source(), st.LineMask, factor, AreaOf(s.Aspect(), 511), st.LineColours(),
            plot ? &s.Picture4 : nullptr, s.Rows(divisor));
}

TEST(DrawLines, ScalesTheSourceAndLeavesNearWhiteLinesOut) {
  struct Case {
    double factor;
    int r, g, b;     // source
    int lr, lg, lb;  // line colour
    bool drawn;
  } cases[] = {
      {1.5, 166, 10, 10, 249, 15, 15, true},
      {1.5, 167, 10, 10, 250, 15, 15, false},
      {1.5, 165, 1, 3, 247, 1, 4, true},  // floor, not rounding: 247.5, 1.5, 4.5
      {1.5, 10, 10, 200, 15, 15, 255, false},
      {1.5, 300, 0, 0, 255, 0, 0, false},  // a saturated source above 255
      {0, 255, 128, 7, 0, 0, 0, true},
      {5, 49, 49, 49, 245, 245, 245, true},
      {5, 50, 0, 0, 250, 0, 0, false},
      {5, 200, 0, 0, 255, 0, 0, false},
      {0.29, 100, 100, 100, 28, 28, 28, true},  // 0.29 x 100 is just below 29
  };
  test::Fixture f;
  ASSERT_TRUE(f.Choose("p.bmp", test::Uniform(4, 3, 0, 0, 0)));
  Session& s = f.s();
  WorkState& st = s.st;
  // The grids are shared across cases, so each case rewrites both cells and clears the pad to keep
  // earlier plots out of its checks.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.factor << " x " << c.r << "," << c.g << "," << c.b);
    st.SrcR(30, 20) = c.r;
    st.SrcG(30, 20) = c.g;
    st.SrcB(30, 20) = c.b;
    st.LineMask(30, 20) = 1;
    // The same colour off the mask is computed but never drawn.
    st.SrcR(31, 20) = c.r;
    st.SrcG(31, 20) = c.g;
    st.SrcB(31, 20) = c.b;
    st.LineMask(31, 20) = 0;
    s.Picture4.Cls();
    Draw(s, c.factor, c.factor, c.factor, true);
    for (int x : {30, 31}) {
      EXPECT_EQ(st.LineR(x, 20), c.lr);
      EXPECT_EQ(st.LineG(x, 20), c.lg);
      EXPECT_EQ(st.LineB(x, 20), c.lb);
    }
    EXPECT_EQ(s.Picture4.PointAt(30, 20), c.drawn ? Rgb(c.lr, c.lg, c.lb) : kWhite);
    EXPECT_EQ(s.Picture4.PointAt(31, 20), kWhite);
  }
}

TEST(DrawLines, EachChannelHasItsOwnFactor) {
  test::Fixture f;
  ASSERT_TRUE(f.Choose("p.bmp", test::Uniform(4, 3, 0, 0, 0)));
  Session& s = f.s();
  // With factors 0.5, 1 and 2 the channels become 50, 100 and 200, all below 250, so the cell is
  // plotted.
  s.st.SrcR(5, 5) = s.st.SrcG(5, 5) = s.st.SrcB(5, 5) = 100;
  s.st.LineMask(5, 5) = 1;
  Draw(s, 0.5, 1, 2, true);
  EXPECT_EQ(s.Picture4.PointAt(5, 5), Rgb(50, 100, 200));
}

TEST(DrawLines, WithoutPlotOnlyFillsTheColours) {
  test::Fixture f;
  ASSERT_TRUE(f.Choose("p.bmp", test::Uniform(4, 3, 0, 0, 0)));
  Session& s = f.s();
  s.st.SrcR(5, 5) = 100;
  s.st.LineMask(5, 5) = 1;
  // A divisor of 516 leaves the progress slider at 506, and an unplotted pad stays white.
  Draw(s, 1.5, 1.5, 1.5, false, 516);
  EXPECT_EQ(s.st.LineR(5, 5), 150);
  EXPECT_EQ(s.Picture4.PointAt(5, 5), kWhite);
  EXPECT_EQ(s.panel.HScroll2.Value(), 506);
}

TEST(DrawLines, CoversTheWorkAreaOnly) {
  test::Fixture f;
  ASSERT_TRUE(f.Choose("p.bmp", test::Uniform(4, 3, 0, 0, 0)));
  Session& s = f.s();
  WorkState& st = s.st;
  // Filling past the work area with sentinels shows that only columns up to 511 and rows up to 383
  // are rewritten.
  st.SrcR.Fill(WorkGrid<int>::kWidth - 1, WorkGrid<int>::kHeight - 1, 100);
  st.LineR.Fill(WorkGrid<int>::kWidth - 1, WorkGrid<int>::kHeight - 1, 7);
  Draw(s, 1, 1, 1, false);
  EXPECT_EQ(st.LineR(511, 383), 100);
  EXPECT_EQ(st.LineR(512, 0), 7);
  EXPECT_EQ(st.LineR(0, 384), 7);
}

}  // namespace
}  // namespace nb
