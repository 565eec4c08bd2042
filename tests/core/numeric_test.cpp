/*
 * Pins down the rounding, remainder, number-reading, number-writing and colour-packing helpers
 * case by case, including halves, negative numbers, NaN, infinities, very long texts and overflow.
 */
#include "core/numeric.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

namespace nb {
namespace {

// Floor goes toward minus infinity, so -0.25 gives -1. Rounding takes halves to the even
// neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. The expected -0 compares equal to 0.
TEST(Numeric, FloorAndRoundHalfToEven) {
  struct Case {
    double v, floor, round;
  } cases[] = {{2.7, 2, 3},    {-0.25, -1, -0}, {2.5, 2, 2}, {3.5, 3, 4},
               {-2.5, -3, -2}, {0.5, 0, 0},     {1.5, 1, 2}, {-1.5, -2, -2}};
  for (const Case& c : cases) {
    EXPECT_EQ(Floor(c.v), c.floor) << c.v;
    EXPECT_EQ(RoundHalfEven(c.v), c.round) << c.v;
  }
}

// Both operands are rounded half to even first: 2.5 mod 2 is 2 mod 2 = 0, and 3.5 mod 3 is 4 mod 3
// = 1. The result keeps the dividend's sign, so -300 gives -44. A zero divisor gives 0.
TEST(Numeric, ModRoundsOperandsAndKeepsTheDividendsSign) {
  struct Case {
    double a, b, want;
  } cases[] = {{-1, 256, -1}, {300, 256, 44},   {2.5, 2, 0},
               {3.5, 3, 1},   {-300, 256, -44}, {5, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(Mod(c.a, c.b), c.want) << c.a << " mod " << c.b;
}

// The bound is floored: 0.75 x 511 = 383.25 gives 383, and 0.5625 x 516 = 290.25 gives 290. A loop
// from 0 to 383 therefore makes 384 passes.
TEST(Numeric, CountedLoopEndsAtTheFloorOfAFractionalBound) {
  EXPECT_EQ(LastOf(383.25), 383);
  EXPECT_EQ(LastOf(0.75 * 511), 383);
  EXPECT_EQ(LastOf(0.5625 * 516), 290);
  EXPECT_EQ(LastOf(-0.5), -1);  // b below a = 0 runs no pass
  int passes = 0;
  for (int y = 0; y <= LastOf(383.25); ++y) ++passes;
  EXPECT_EQ(passes, 384);
}

// Spaces, tabs and newlines inside the number are skipped, so "1 2" gives 12. One sign, a point,
// and an exponent marked e, E or d are read, so "2d1" gives 20. Reading stops at the first other
// character, and a bare "1e" is 1. nan, inf, hex and fullwidth digits read as 0. Overflow clamps
// to ±DBL_MAX.
TEST(Numeric, ValueOfATextIsItsLeadingNumber) {
  struct Case {
    const char* text;
    double want;
  } cases[] = {
      {"85", 85},         {"", 0},
      {"abc", 0},         {"12abc", 12},
      {"  7", 7},         {"-0", 0},
      {"-20", -20},       {"0.5", 0.5},
      {".5", 0.5},        {"1 2", 12},
      {"\t3\n4", 34},     {"1e3", 1000},
      {"1E+2x", 100},     {"2d1", 20},
      {"1e", 1},          {"nan", 0},
      {"inf", 0},         {"-inf", 0},
      {"９", 0},          {"+5", 5},
      {"1.2.3", 1.2},     {"--5", 0},
      {"1e308", 1e308},   {"-1e308", -1e308},
      {"1e999", DBL_MAX}, {"-1e999", -DBL_MAX},
      {"249.5", 249.5},   {"0x10", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ValueOf(c.text), c.want) << '"' << c.text << '"';
}

// Leading zeros add nothing, and a digit 10001 places after the point underflows to 0.
TEST(Numeric, ValueOfAVeryLongNumberStaysFinite) {
  EXPECT_EQ(ValueOf(std::string(10000, '9')), DBL_MAX);
  EXPECT_EQ(ValueOf(std::string(10000, '0') + "7"), 7);
  EXPECT_EQ(ValueOf("0." + std::string(10000, '0') + "1"), 0);
}

// Up to 15 significant digits are written, with no trailing zeros, and large values take the E+20
// form. TextWithSignRoom puts a space before values that are not negative.
TEST(Numeric, TextOfANumber) {
  struct Case {
    double v;
    const char* plain;
    const char* signRoom;
  } cases[] = {{5, "5", " 5"},
               {-20, "-20", "-20"},
               {0.5, "0.5", " 0.5"},
               {0, "0", " 0"},
               {1, "1", " 1"},
               {10, "10", " 10"},
               {249.01960784313727, "249.019607843137", " 249.019607843137"},
               {-0.25, "-0.25", "-0.25"},
               {1e20, "1E+20", " 1E+20"}};
  for (const Case& c : cases) {
    EXPECT_EQ(TextOf(c.v), c.plain);
    EXPECT_EQ(TextWithSignRoom(c.v), c.signRoom);
  }
}

// RGB packs r + g x 256 + b x 65536. Each channel is rounded half to even and clamped to 0..255:
// 254.5 gives 254, 254.51 gives 255, and NaN or -∞ gives 0. SplitColor takes the three low bytes,
// and the test expects -1 to give black.
TEST(Numeric, ColourValueAndItsSplit) {
  EXPECT_EQ(RGB(86, 52, 18), 18u * 65536 + 52 * 256 + 86);
  EXPECT_EQ(RGB(2.5, 3.5, 300), 2u + 4 * 256 + 255 * 65536);
  EXPECT_EQ(RGB(256, -3, 0.0 / 0.0), 255u);  // above 255 is 255; below 0 and NaN are 0
  EXPECT_EQ(RGB(254.5, 254.51, 1e300), 254u + 255 * 256 + 255 * 65536);
  EXPECT_EQ(RGB(-HUGE_VAL, HUGE_VAL, 0.5), 255u * 256);
  struct Case {
    int64_t value;
    int r, g, b;
  } cases[] = {{18 * 65536 + 52 * 256 + 86, 86, 52, 18},
               {-1, 0, 0, 0},
               {65535, 255, 255, 0},
               {0xFFFFFF, 255, 255, 255}};
  for (const Case& c : cases) {
    const Channels ch = SplitColor(c.value);
    EXPECT_EQ(ch.r, c.r);
    EXPECT_EQ(ch.g, c.g);
    EXPECT_EQ(ch.b, c.b);
  }
}

// A value out of range is clamped to the bounds, NaN gives the low bound, and 10.2 gives 10.
TEST(Numeric, ToWholeNeverOverflows) {
  EXPECT_EQ(ToWhole(1e300, 0, 255), 255);
  EXPECT_EQ(ToWhole(-1e300, 0, 255), 0);
  EXPECT_EQ(ToWhole(0.0 / 0.0, -20, 20), -20);
  EXPECT_EQ(ToWhole(10.2, 0, 255), 10);
}

}  // namespace
}  // namespace nb
