/*
 * Checks DeriveAutoFactors, which maps an average grey to surface and line factors and a white
 * level. The factors are shown as slider values of 100 x factor, rounded half to even. Also checks
 * AutoContourDensity, which maps a contour count to a density. A grey of 0 gives sliders of 500
 * and 250. Greys of 255 and above give 0, and 255 gives an infinite white level.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "auto/auto_painting.h"
#include "core/numeric.h"

namespace nb {
namespace {

TEST(AutoFactors, SliderValuesFollowTheAverageBrightness) {
  struct Case {
    double avgGray;
    int surfaceSlider, lineSlider;
  } cases[] = {{0, 500, 250}, {51, 400, 196}, {128, 249, 115}, {204, 100, 35}, {237, 35, 1},
               {238, 33, 0},  {250, 10, 0},   {255, 0, 0},     {262, 0, 0},    {1000, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.avgGray);
    const AutoFactors f = DeriveAutoFactors(c.avgGray);
    EXPECT_EQ(RoundHalfEven(100 * f.surface), c.surfaceSlider);
    EXPECT_EQ(RoundHalfEven(100 * f.line), c.lineSlider);
    EXPECT_GE(f.surface, 0);
    EXPECT_GE(f.line, 0);
    EXPECT_FALSE(std::isnan(f.whiteLevel));
  }
  EXPECT_EQ(DeriveAutoFactors(204).surface, 1);
  EXPECT_EQ(DeriveAutoFactors(0).whiteLevel, 5100);
  EXPECT_TRUE(std::isinf(DeriveAutoFactors(255).whiteLevel));  // nothing turns white
}

TEST(AutoFactors, ContourDensityFromTheCount) {
  struct Case {
    double count, density;
  } cases[] = {{0, 85}, {100000, 76}, {383 * 511 * 5, 0}, {1, 84}, {1e12, 0}};
  for (const Case& c : cases) EXPECT_EQ(AutoContourDensity(c.count), c.density) << c.count;
}

}  // namespace
}  // namespace nb
