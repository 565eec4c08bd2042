#pragma once
// The program's numeric rules, in one place: every command computes with these.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace nb {

/// Largest whole number not above v.
inline double Floor(double v) { return std::floor(v); }

/// Nearest whole number, a value exactly halfway going to the even neighbour.
inline double RoundHalfEven(double v) { return std::nearbyint(v); }

/// Remainder with both operands rounded half to even first; the sign follows the dividend.
/// A zero divisor gives 0 rather than a fault.
double Mod(double a, double b);

/// Rounds half to even and limits to [lo, hi]; NaN gives lo. Never overflows.
inline int64_t ToWhole(double v, int64_t lo, int64_t hi) {
  if (std::isnan(v)) return lo;
  const double r = RoundHalfEven(v);
  if (r <= static_cast<double>(lo)) return lo;
  if (r >= static_cast<double>(hi)) return hi;
  return static_cast<int64_t>(r);
}

/// The last counter value of a counted loop "from a to bound" (its floor), as a whole number.
/// The loop body runs for a, a + 1, ... while the counter does not exceed bound.
inline int LastOf(double bound) {
  return static_cast<int>(ToWhole(std::floor(bound), -(int64_t{1} << 30), int64_t{1} << 30));
}

/// The value of a text: its leading number, blanks, tabs and line feeds ignored wherever they
/// stand; an optional sign, digits, at most one decimal point and an exponent. 0 when the text
/// does not start with a number. Always finite: a number beyond the double range is limited to
/// the largest double of its sign.
double ValueOf(std::string_view text);

/// Decimal text of a number: up to 15 significant digits, "-" before negatives, "0.5" style.
std::string TextOf(double v);

/// As TextOf, but zero and positive numbers get one leading blank.
std::string TextWithSignRoom(double v);

/// A colour channel as the colour function takes it: rounded half to even, above 255 taken as
/// 255, below 0 as 0 (NaN as 0).
inline uint32_t ChannelOf(double v) {
  // Limited before rounding (the same whole number) and free of branches, so loops of it run
  // in vector registers.
  const double limited = v > 0 ? (v < 255 ? v : 255) : 0;  // NaN gives 0
  return static_cast<uint32_t>(static_cast<int32_t>(std::nearbyint(limited)));
}

/// Colour value red + 256 x green + 65536 x blue.
inline uint32_t RGB(double r, double g, double b) {
  return ChannelOf(r) | (ChannelOf(g) << 8) | (ChannelOf(b) << 16);
}

struct Channels {
  int r = 0, g = 0, b = 0;
};

/// Splits a colour value read from a surface into channels; -1 (outside) gives black.
inline Channels SplitColor(int64_t pixelColor) {
  if (pixelColor < 0) return {};
  return {static_cast<int>(pixelColor & 255), static_cast<int>((pixelColor >> 8) & 255),
          static_cast<int>(pixelColor >> 16)};
}

}  // namespace nb
