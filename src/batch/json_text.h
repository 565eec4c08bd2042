#pragma once
// JSON as presets and a painting's entries hold it: read strictly, keys in the file's order.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "core/status.h"

namespace nb::batch {

// Keeps the file's order of keys, so unknown keys go back where the user put them.
using Json = nlohmann::ordered_json;

/// 'text', for messages.
std::string Quoted(std::string_view s);

/// A JSON value as the user wrote it, shortened to 40 characters for a message.
std::string Shown(const Json& v);

/// The value as an int64_t when it is a whole number (85 and 85.0 alike), else nothing.
std::optional<int64_t> WholeNumber(const Json& v);

/// Parses JSON text, or says why not in one line ("not JSON: ... line 1, column 5: ...").
/// Refuses nesting deeper than 64, which no preset needs.
Result<Json> ParseJson(std::string_view text);

}  // namespace nb::batch
