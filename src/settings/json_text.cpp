#include "settings/json_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_set>
#include <utility>
#include <vector>

namespace nb::settings {

namespace {

// "line 2, column 7" of the byte at offset, as the parser counts them.
std::string PlaceOf(std::string_view text, size_t offset) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// One pass over the text before it is parsed: what the limits refuse, or "".
std::string Refusal(std::string_view text) {
  if (text.size() > kMaxJsonBytes) {
    return "larger than " + std::to_string(kMaxJsonBytes >> 20) + " MB";
  }
  int depth = 0;
  size_t keys = 0;
  bool inString = false, escaped = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // The parser takes a NUL for the end of the text and would ignore what follows.
    if (c == '\0') return "a NUL byte at " + PlaceOf(text, i);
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
    } else if (c == ':') {
      if (++keys > kMaxJsonKeys) return "more than " + std::to_string(kMaxJsonKeys) + " keys";
    } else if (c == '[' || c == '{') {
      // Deeper nesting would only cost stack when the value is written back.
      if (++depth > kMaxJsonDepth) {
        return "nested more than " + std::to_string(kMaxJsonDepth) + " deep";
      }
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return {};
}

// Builds the value as the parser reads it. Keys are appended without the ordered map's search
// for an existing one, which would make many keys cost quadratic time; a hash set per open
// object finds a key given twice instead.
class Builder {
 public:
  explicit Builder(Json* root) : root_(root) {}

  bool null() { return Put(nullptr) != nullptr; }
  bool boolean(bool v) { return Put(v) != nullptr; }
  bool number_integer(Json::number_integer_t v) { return Put(v) != nullptr; }
  bool number_unsigned(Json::number_unsigned_t v) { return Put(v) != nullptr; }
  bool number_float(Json::number_float_t v, const std::string&) { return Put(v) != nullptr; }
  bool string(std::string& v) { return Put(std::move(v)) != nullptr; }
  bool binary(Json::binary_t& v) { return Put(std::move(v)) != nullptr; }

  bool start_object(size_t) { return Open(Json::object()); }
  bool start_array(size_t) { return Open(Json::array()); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }

  bool key(std::string& k) {
    Container& c = open_.back();
    const std::string where = c.where.empty() ? k : c.where + "." + k;
    if (!c.keys.insert(k).second) {
      error_ = where + ": given twice";
      duplicate_ = true;
      return false;
    }
    auto& items = static_cast<Json::object_t::Container&>(c.value->get_ref<Json::object_t&>());
    items.emplace_back(std::move(k), nullptr);
    next_ = &items.back().second;
    nextWhere_ = where;
    return true;
  }

  bool parse_error(size_t, const std::string&, const Json::exception& e) {
    error_ = e.what();
    const size_t tag = error_.find("] ");  // "[json.exception.parse_error.101] "
    if (tag != std::string::npos) error_.erase(0, tag + 2);
    return false;
  }

  const std::string& error() const { return error_; }
  /// Whether the error is a key given twice in JSON that is otherwise good so far.
  bool duplicate() const { return duplicate_; }

 private:
  struct Container {
    Json* value;
    std::string where;  // "sliders", "steps[2]"; "" for the top
    std::unordered_set<std::string> keys;
  };

  // Where the next value goes: the top, the end of the open array, or the key just read.
  Json* Put(Json&& v) {
    if (open_.empty()) {
      *root_ = std::move(v);
      nextWhere_.clear();
      return root_;
    }
    Container& c = open_.back();
    if (c.value->is_array()) {
      nextWhere_ = c.where + "[" + std::to_string(c.value->size()) + "]";
      c.value->push_back(std::move(v));
      return &c.value->back();
    }
    *next_ = std::move(v);
    return next_;
  }

  bool Open(Json&& empty) {
    Json* j = Put(std::move(empty));
    // A container is the last value of its own container, which grows only once it is closed,
    // so the pointer stays good while it is open.
    open_.push_back({j, nextWhere_, {}});
    return true;
  }

  bool Close() {
    open_.pop_back();
    return true;
  }

  Json* root_;
  Json* next_ = nullptr;
  std::string nextWhere_;
  std::vector<Container> open_;
  std::string error_;
  bool duplicate_ = false;
};

}  // namespace

std::string Quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

std::string Shown(const Json& v) {
  std::string s = v.dump(-1, ' ', false, Json::error_handler_t::replace);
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
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e18) {
      return static_cast<int64_t>(d);
    }
  }
  return std::nullopt;
}

Result<Json> ParseJson(std::string_view text) {
  if (const std::string why = Refusal(text); !why.empty()) {
    return Status::Fail("not JSON this program reads: " + why);
  }
  Json value;
  Builder builder(&value);
  try {
    if (Json::sax_parse(text, &builder)) return value;
  } catch (const Json::exception& e) {
    return Status::Fail(std::string("not JSON: ") + e.what());
  }
  return Status::Fail((builder.duplicate() ? "" : "not JSON: ") + builder.error());
}

size_t Utf8Length(std::string_view s, size_t i) {
  const auto byte = [&s](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i);
  size_t n = 0;
  uint32_t cp = 0, min = 0;
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) {
    n = 2, cp = c & 0x1F, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    n = 3, cp = c & 0x0F, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    n = 4, cp = c & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

void AppendJsonString(std::string& out, std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const size_t n = Utf8Length(text, i);
    if (n == 0) {
      // The surrogate escape: a reader that turns it back into the byte (Python's
      // os.fsencode) gets the file's real name.
      out += "\\udc";
      out += kHex[c >> 4];
      out += kHex[c & 15];
      ++i;
      continue;
    }
    if (n > 1) {
      out.append(text, i, n);
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
    i += n;
  }
  out += '"';
}

void AppendJsonNumber(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, r.ptr);
}

}  // namespace nb::settings
