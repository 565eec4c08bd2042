/*
 * Reads the JSON of presets and a painting's entries. ParseJson first runs TooDeep over the raw
 * text, counting bracket depth outside strings, and refuses anything deeper than kMaxDepth before
 * the library parses it. It then strips the library's bracketed exception tag from the message.
 * WholeNumber takes unsigned, signed and float values that hold a whole number within int64_t, and
 * Quoted and Shown format text and values for messages.
 */
#include "batch/json_text.h"

#include <cmath>
#include <limits>

namespace nb::batch {

namespace {

constexpr int kMaxDepth = 64;

// Nesting deeper than any preset needs would only cost stack when it is written back.
bool TooDeep(std::string_view text) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxDepth) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

}  // namespace

std::string Quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

std::string Shown(const Json& v) {
  std::string s = v.dump(-1, ' ', false, Json::error_handler_t::replace);
  // Only values longer than 40 characters are cut: the first 37 plus "..." make exactly 40.
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return s;
}

std::optional<int64_t> WholeNumber(const Json& v) {
  if (v.is_number_unsigned()) {
    const uint64_t u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return static_cast<int64_t>(u);
  }
  if (v.is_number_integer()) return v.get<int64_t>();
  if (v.is_number_float()) {
    // 85.0 is a whole number too; some tools write every number that way.
    const double d = v.get<double>();
    // The 9e18 bound keeps the cast below the int64_t limit of about 9.22e18, and isfinite turns
    // away infinities and NaN.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e18) {
      return static_cast<int64_t>(d);
    }
  }
  return std::nullopt;
}

Result<Json> ParseJson(std::string_view text) {
  if (TooDeep(text)) {
    return Status::Fail("not JSON this program reads: nested more than " +
                        std::to_string(kMaxDepth) + " deep");
  }
  try {
    return Json::parse(text);
  } catch (const Json::exception& e) {
    std::string why = e.what();
    const size_t tag = why.find("] ");  // "[json.exception.parse_error.101] "
    if (tag != std::string::npos) why.erase(0, tag + 2);
    return Status::Fail("not JSON: " + why);
  }
}

}  // namespace nb::batch
