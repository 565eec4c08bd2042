#pragma once
// JSON as presets, a painting's entries and the report hold it: read strictly, keys in the file's
// order; written with every byte of a text kept.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "core/status.h"

namespace nb::settings {

// Keeps the file's order of keys, so unknown keys go back where the user put them.
using Json = nlohmann::ordered_json;

/// The most JSON text ParseJson reads. A preset is about 2 KB, a painting's Controls entry
/// about 1 KB; room is left for long step lists and the user's own notes.
inline constexpr size_t kMaxJsonBytes = size_t{1} << 20;
/// The most keys ParseJson reads, counted over every object. A preset names some fifty
/// controls, a Controls entry about forty; twenty times that leaves room for notes.
inline constexpr size_t kMaxJsonKeys = 1000;
/// The deepest nesting ParseJson reads; presets nest two deep.
inline constexpr int kMaxJsonDepth = 64;

/// 'text', for messages.
std::string Quoted(std::string_view s);

/// A JSON value as the user wrote it, shortened to 40 characters for a message.
std::string Shown(const Json& v);

/// The value as an int64_t when it is a whole number (85 and 85.0 alike), else nothing.
std::optional<int64_t> WholeNumber(const Json& v);

/// Parses JSON text in time linear in its length, or says why not in one line ("not JSON: ...
/// line 1, column 5: ..."). Strict: refuses a key given twice in one object (naming it, as
/// "sliders.HScroll3"), anything but white space after the value (a NUL byte included), and
/// text beyond kMaxJsonBytes, kMaxJsonKeys or kMaxJsonDepth, these before parsing.
Result<Json> ParseJson(std::string_view text);

/// Length of the UTF-8 sequence at text[i], or 0 when the bytes there are not valid UTF-8
/// (overlong forms, surrogates and values past U+10FFFF are not).
size_t Utf8Length(std::string_view text, size_t i);

/// A JSON string literal. A byte that is not part of valid UTF-8 becomes \udcXX (XX its value),
/// the surrogate escape, so file names that are not UTF-8 keep their bytes.
void AppendJsonString(std::string& out, std::string_view text);
/// The shortest text that reads back as the same double; null for NaN and infinities.
void AppendJsonNumber(std::string& out, double value);

}  // namespace nb::settings
