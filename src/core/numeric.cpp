#include "core/numeric.h"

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

int64_t ToWhole(double v, int64_t lo, int64_t hi) {
  if (std::isnan(v)) return lo;
  const double r = RoundHalfEven(v);
  if (r <= static_cast<double>(lo)) return lo;
  if (r >= static_cast<double>(hi)) return hi;
  return static_cast<int64_t>(r);
}

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

double ValueOf(std::string_view text) {
  // Gather the leading number without its blanks, then let strtod read it.
  std::string num;
  num.reserve(32);
  size_t i = 0;
  auto skip = [&] {
    while (i < text.size() && IsBlank(text[i])) ++i;
  };
  skip();
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) num += text[i++];
  bool digits = false;
  bool point = false;
  bool nonzero = false;
  // Leading zeros carry no value; dropping them keeps a huge run of them cheap.
  for (;; ++i) {
    skip();
    if (i >= text.size()) break;
    const char c = text[i];
    if (IsDigit(c)) {
      if (c == '0' && !point && !nonzero) {
        digits = true;
        continue;
      }
      if (c != '0') nonzero = true;
      if (!digits || num.size() < 4000) num += c;
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
      num += c;
    } else {
      break;
    }
  }
  if (!digits) return 0;
  if (num.empty() || num == "+" || num == "-" || num.back() == '.') num += '0';
  skip();
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
    std::string exp = "e";
    size_t j = i + 1;
    while (j < text.size() && IsBlank(text[j])) ++j;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exp += text[j++];
    bool expDigits = false;
    for (;; ++j) {
      while (j < text.size() && IsBlank(text[j])) ++j;
      if (j >= text.size() || !IsDigit(text[j])) break;
      expDigits = true;
      if (exp.size() < 12) exp += text[j];
    }
    if (expDigits) num += exp;
  }
  double v = std::strtod(num.c_str(), nullptr);
  if (v > DBL_MAX) v = DBL_MAX;
  if (v < -DBL_MAX) v = -DBL_MAX;
  if (v == 0) v = 0;  // no negative zero
  return v;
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
