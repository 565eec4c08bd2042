// The value of a text against a plain reading of its contract, and the text of a number read
// back.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/numeric.h"
#include "fuzz_check.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsExponentMark(char c) { return c == 'e' || c == 'E' || c == 'd' || c == 'D'; }

// The contract, read as simply as possible: drop every blank, take the longest prefix of the
// form [sign] digits-and-one-point [e|E|d|D [sign] digits] with at least one mantissa digit, and
// let strtod (correctly rounded, any length) read it.
double Reference(std::string_view text) {
  std::string clean;
  for (char c : text) {
    if (!IsBlank(c)) clean += c;
  }
  std::string num;
  size_t i = 0;
  if (i < clean.size() && (clean[i] == '+' || clean[i] == '-')) num += clean[i++];
  bool digits = false, point = false;
  for (; i < clean.size(); ++i) {
    const char c = clean[i];
    if (IsDigit(c)) {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    num += c;
  }
  if (!digits) return 0;
  if (i < clean.size() && IsExponentMark(clean[i])) {
    std::string exp = "e";
    size_t j = i + 1;
    if (j < clean.size() && (clean[j] == '+' || clean[j] == '-')) exp += clean[j++];
    bool expDigits = false;
    for (; j < clean.size() && IsDigit(clean[j]); ++j) {
      exp += clean[j];
      expDigits = true;
    }
    if (expDigits) num += exp;
  }
  double v = std::strtod(num.c_str(), nullptr);
  if (v > DBL_MAX) v = DBL_MAX;
  if (v < -DBL_MAX) v = -DBL_MAX;
  return v == 0 ? 0 : v;
}

char FirstNonBlank(std::string_view text) {
  for (char c : text) {
    if (!IsBlank(c)) return c;
  }
  return '\0';
}

bool SameDouble(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A number TextOf must give back exactly: at most 15 significant digits, well inside the
// normal range, so its nearest double prints as the same decimal.
double ShortDecimal(const uint8_t* data, size_t size) {
  uint64_t bits = 0;
  std::memcpy(&bits, data, size < sizeof bits ? size : sizeof bits);
  const uint64_t mantissa = (bits >> 11) % 1000000000000000ull;
  const int exponent = static_cast<int>((bits >> 1) & 0x3FF) % 591 - 300;  // 1e-300 to 1e305
  const std::string text =
      (bits & 1 ? "-" : "") + std::to_string(mantissa) + "e" + std::to_string(exponent);
  return std::strtod(text.c_str(), nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const double v = nb::ValueOf(text);

  NB_FUZZ_CHECK(std::isfinite(v));
  NB_FUZZ_CHECK(!(v == 0 && std::signbit(v)));
  const char first = FirstNonBlank(text);
  if (first != '-') NB_FUZZ_CHECK(v >= 0);
  if (!first || !std::strchr("+-.0123456789", first)) NB_FUZZ_CHECK(v == 0);
  NB_FUZZ_CHECK(SameDouble(v, Reference(text)));

  // Read back, a text shows the same number; and at most one rounding to 15 digits happens.
  const std::string shown = nb::TextOf(v);
  NB_FUZZ_CHECK(shown.find_first_not_of("-0123456789.E+") == std::string::npos);
  if (v == 0 || std::fabs(v) >= DBL_MIN) {
    NB_FUZZ_CHECK(nb::TextOf(nb::ValueOf(shown)) == shown);
    NB_FUZZ_CHECK(nb::TextOf(nb::ValueOf(nb::TextWithSignRoom(v))) == shown);
  }

  const double d = ShortDecimal(data, size);
  NB_FUZZ_CHECK(SameDouble(nb::ValueOf(nb::TextOf(d)), d == 0 ? 0.0 : d));
  NB_FUZZ_CHECK(SameDouble(nb::ValueOf(nb::TextWithSignRoom(d)), d == 0 ? 0.0 : d));
  return 0;
}
