// Texts on which the value of a text strayed from the number the text writes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/numeric.h"

namespace nb {
namespace {

struct Case {
  std::string text;
  double value;
};

std::string Zeros(size_t n) { return std::string(n, '0'); }

TEST(ValueOfRegressions, LeadingZerosOfAnExponentDoNotCutItsDigits) {
  const Case cases[] = {
      {"1e000000000005", 1e5},
      {"5e-0000000000001", 0.5},
      {"1D00000000000000\t308", 1e308},
      {"2E+0000000000000000000000010", 2e10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ValueOf(c.text), c.value);
  }
}

TEST(ValueOfRegressions, ManyDigitsKeepTheirPlaceAndRounding) {
  const Case cases[] = {
      // Dropped digits before the point still count tens.
      {"1" + Zeros(4999) + "e-4990", 1e9},
      // Zeros after the point still move the digits after them.
      {"0." + Zeros(4999) + "1e5000", 1},
      // 2^53 + 1 lies halfway between two doubles; a far nonzero digit decides upwards.
      {"9007199254740993" + Zeros(30) + "1e-31", 9007199254740994.0},
      {"9007199254740993." + Zeros(4000) + "1", 9007199254740994.0},
      {"-9007199254740993." + Zeros(60) + "1", -9007199254740994.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    EXPECT_EQ(ValueOf(c.text), c.value);
  }
}

TEST(ValueOfRegressions, NegativeNumbersTooSmallForADoubleGiveZero) {
  const char* texts[] = {"-1e-400", "-0.1992E-3242", " - 5 e - 999", "-0.0000001e-320"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const double v = ValueOf(text);
    EXPECT_EQ(v, 0);
    EXPECT_FALSE(std::signbit(v));
  }
}

}  // namespace
}  // namespace nb
