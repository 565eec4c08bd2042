#include "core/numeric.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstdlib>

namespace nb {

double Mod(double a, double b) {
  const double ra = RoundHalfEven(a);
  const double rb = RoundHalfEven(b);
  if (rb == 0 || !std::isfinite(ra) || std::isnan(rb)) return 0;
  return std::fmod(ra, rb);  // fmod keeps the sign of the dividend
}

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

double ValueOf(std::string_view text) {
  // The leading number is gathered as up to 40 significant digits and a power of ten, so that
  // however many digits, zeros or exponent digits a text holds, the value is the one they mean.
  constexpr size_t kSignificant = 800;     // a double's halfway points need up to 767
  constexpr long kExponentLimit = 100000;  // far beyond the double range either way
  size_t i = 0;
  auto skip = [&] {
    while (i < text.size() && IsBlank(text[i])) ++i;
  };
  skip();
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::string significant;
  long exponent = 0;
  bool digits = false;
  bool point = false;
  bool sticky = false;  // a nonzero digit was dropped: decides a tie upwards
  for (;; ++i) {
    skip();
    if (i >= text.size()) break;
    const char c = text[i];
    if (IsDigit(c)) {
      digits = true;
      if (significant.empty() && c == '0') {
        if (point) --exponent;
      } else if (significant.size() < kSignificant) {
        significant += c;
        if (point) --exponent;
      } else {
        if (!point) ++exponent;  // a dropped digit before the point still counts a place
        sticky = sticky || c != '0';
      }
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!digits) return 0;
  skip();
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
    size_t j = i + 1;
    while (j < text.size() && IsBlank(text[j])) ++j;
    bool minus = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) minus = text[j++] == '-';
    long power = 0;
    bool powerDigits = false;
    for (;; ++j) {
      while (j < text.size() && IsBlank(text[j])) ++j;
      if (j >= text.size() || !IsDigit(text[j])) break;
      powerDigits = true;
      power = std::min(power * 10 + (text[j] - '0'), kExponentLimit);
    }
    if (powerDigits) exponent += minus ? -power : power;
  }
  if (significant.empty()) return 0;
  if (sticky) {
    significant += '1';
    --exponent;
  }
  exponent = std::clamp(exponent, -2 * kExponentLimit, 2 * kExponentLimit);
  const std::string number = significant + "e" + std::to_string(exponent);
  double v = std::strtod(number.c_str(), nullptr);
  if (v > DBL_MAX) v = DBL_MAX;
  if (v == 0) return 0;  // no negative zero
  return negative ? -v : v;
}

std::string TextOf(double v) {
  if (std::isnan(v)) return "0";
  if (v == 0) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  std::string s = buf;
  // Exponent form as "1E+20".
  if (auto e = s.find('e'); e != std::string::npos) {
    s[e] = 'E';
    std::string mant = s.substr(0, e);
    std::string exp = s.substr(e + 1);
    const char sign = exp[0];
    exp = exp.substr(1);
    while (exp.size() > 2 && exp[0] == '0') exp.erase(0, 1);
    s = mant + "E" + sign + exp;
  }
  return s;
}

std::string TextWithSignRoom(double v) {
  std::string s = TextOf(v);
  if (s[0] != '-') s.insert(s.begin(), ' ');
  return s;
}

}  // namespace nb
