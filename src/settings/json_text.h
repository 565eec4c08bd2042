#pragma once
// JSON as presets and a painting's entries hold it: read strictly, keys in the file's order.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "core/status.h"

namespace nb::batch {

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

}  // namespace nb::batch
