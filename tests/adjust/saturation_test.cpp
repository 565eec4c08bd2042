/*
 * Tests the saturation step at three levels: SaturatePixel on single colours, AdjustSaturation
 * over the sampled work area, and the Command8 button that drives it from a slider. The helpers
 * copy an Rgb in and out of SaturatePixel or the source grids, so the cases compare whole colours
 * at once. Each whole-session test builds a Loaded session whose picture is chosen and sampled. It
 * then checks which grid cells change, how far HScroll2 advances, and how many beeps and messages
 * result.
 */
#include "adjust/saturation.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace nb {
namespace {

using Loaded = test::Sampled;

// Holds channels as int32_t, like the source grids. The defaulted == and the << below let
// EXPECT_EQ compare and print a whole colour.
struct Rgb {
  int32_t r, g, b;
  bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Rgb& c) {
  return o << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// The colour is taken by value, so SaturatePixel changes only this copy, which is returned.
Rgb Saturated(Rgb c, double factor) {
  SaturatePixel(c.r, c.g, c.b, factor);
  return c;
}

void SetSource(WorkState& st, int x, int y, Rgb c) {
  st.SrcR(x, y) = c.r;
  st.SrcG(x, y) = c.g;
  st.SrcB(x, y) = c.b;
}
Rgb SourceAt(const WorkState& st, int x, int y) {
  return {st.SrcR(x, y), st.SrcG(x, y), st.SrcB(x, y)};
}

// 2^30 = 1073741824, the bound that results are held within.
constexpr int32_t kLimit = int32_t{1} << 30;

// For {200, 100, 50} at 0.2, red is the largest and becomes 200 x 1.2 = 240, while the others fall
// by a fifth to 80 and 40. A second press works on those current values and gives 288, 64, 32.
TEST(SaturatePixel, TestsRedThenGreenThenBlueOnTheCurrentValues) {
  struct Case {
    Rgb in;
    double factor;
    Rgb want;
  } cases[] = {
      {{200, 100, 50}, 0.2, {240, 80, 40}},
      {{240, 80, 40}, 0.2, {288, 64, 32}},  // a second press
      {{250, 10, 10}, 0.2, {300, 8, 8}},    // no cap at 255
      {{100, 90, 80}, -0.2, {115, 103, 92}},
      {{100, 95, 0}, -0.2, {96, 91, 0}},
      {{100, 95, 0}, 0.2, {120, 76, 0}},
      {{10, 20, 30}, 0.1, {9, 18, 33}},
      {{100, 100, 50}, 0.2, {100, 100, 50}},  // shared largest: no step fires
      {{100, 100, 50}, -0.2, {100, 100, 50}},
      {{50, 50, 50}, 0.2, {50, 50, 50}},
      {{200, 100, 50}, 0, {200, 100, 50}},
      {{200, 100, 50}, 5, {1200, -400, -200}},  // a typed 500 %: lowered channels go negative
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Saturated(c.in, c.factor), c.want) << c.in << " by " << c.factor;
  }
}

// When the product leaves the int range, results are held at plus or minus kLimit. For {kLimit, 1,
// 0} by 4, red is held at kLimit, and green becomes 1 x (1 - 4) = -3.
TEST(SaturatePixel, HugeTypedFactorsStopAtTwoToTheThirty) {
  struct Case {
    Rgb in;
    double factor;
    Rgb want;
  } cases[] = {
      {{200, 100, 50}, 1e300, {kLimit, -kLimit, -kLimit}},
      {{200, 100, 50}, -1e300, {-kLimit, kLimit, kLimit}},
      {{kLimit, 0, 0}, 1e300, {kLimit, 0, 0}},  // the product is infinite
      {{kLimit, 1, 0}, 4, {kLimit, -3, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Saturated(c.in, c.factor), c.want) << c.in << " by " << c.factor;
  }
}

TEST(AdjustSaturation, ChangesTheWorkAreaOnlyAndNotTheGrey) {
  Loaded f;
  Session& s = f.s();
  WorkState& st = s.st;
  // The sampled area reaches column 516 and row floor(0.75 x 516) = 387.
  st.SrcR.Fill(516, 387, 200);
  st.SrcG.Fill(516, 387, 100);
  st.SrcB.Fill(516, 387, 50);
  st.SrcGray.Fill(516, 387, 116);

  // With an aspect of 0.75, AreaOf gives columns 0 to 511 and rows 0 to floor(0.75 x 511) = 383.
  // Rows(516) is the progress that moves HScroll2.
  AdjustSaturation(SaturationSettings{0.2}, AreaOf(s.Aspect(), 511), st.Source(), s.Rows(516));

  int wrong = 0;
  for (int y = 0; y <= 387; ++y) {
    for (int x = 0; x <= 516; ++x) {
      const Rgb want = x <= 511 && y <= 383 ? Rgb{240, 80, 40} : Rgb{200, 100, 50};
      wrong += !(SourceAt(st, x, y) == want) + (st.SrcGray(x, y) != 116);
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(s.panel.HScroll2.Value(), 506);
}

TEST(Command8, ReadsTheSliderAndAddsToEarlierPresses) {
  Loaded f;
  Session& s = f.s();
  SetSource(s.st, 5, 5, {200, 100, 50});
  SetSource(s.st, 511, 383, {10, 20, 30});
  s.st.SrcGray(5, 5) = 116;
  s.panel.HScroll6.SetValue(20);
  s.panel.Text1.SetText("5");  // typed; the slider wins
  const int beeps = f.services.beeps;

  s.st.CanvasCaptured = true;
  Command8Click(s);
  EXPECT_EQ(s.panel.Text1.Text(), "20");
  EXPECT_EQ(SourceAt(s.st, 5, 5), (Rgb{240, 80, 40}));
  // Here blue is the largest, so 30 x 1.2 = 36, while red and green are lowered to 8 and 16.
  EXPECT_EQ(SourceAt(s.st, 511, 383), (Rgb{8, 16, 36}));
  EXPECT_FALSE(s.st.CanvasCaptured);

  Command8Click(s);
  EXPECT_EQ(SourceAt(s.st, 5, 5), (Rgb{288, 64, 32}));
  EXPECT_EQ(s.st.SrcGray(5, 5), 116);
  EXPECT_EQ(f.services.beeps, beeps + 2);
  EXPECT_TRUE(f.services.messages.empty());
}

// HScroll6 is never set, so the factor is 0. The values stay as they were, yet the full pass still
// runs: progress reaches 506 and one beep sounds.
TEST(Command8, SliderAtZeroKeepsTheValuesButStillRuns) {
  Loaded f;
  Session& s = f.s();
  SetSource(s.st, 5, 5, {200, 100, 50});
  s.panel.Text1.SetText("20");
  s.st.CanvasCaptured = true;
  const int beeps = f.services.beeps;

  Command8Click(s);

  EXPECT_EQ(s.panel.Text1.Text(), "0");
  EXPECT_EQ(SourceAt(s.st, 5, 5), (Rgb{200, 100, 50}));
  EXPECT_EQ(s.panel.HScroll2.Value(), 506);
  EXPECT_FALSE(s.st.CanvasCaptured);
  EXPECT_EQ(f.services.beeps, beeps + 1);
}

}  // namespace
}  // namespace nb
