#pragma once
// Text that leaves the program: names shown on a terminal.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "settings/json_text.h"

namespace nb::batch {

using settings::Utf8Length;

/// The text safe to print on a terminal: control characters (C0, DEL, C1) and bytes that are
/// not valid UTF-8 become \xHH, a backslash becomes \\; everything else is kept.
std::string TerminalText(std::string_view text);

/// A message of several lines as one terminal line: its line ends become ": ". The names (a
/// photo, its file name, ...) may hold line ends of their own: where one of them appears
/// in the message it is escaped whole, so its line ends stay \x0a.
std::string MessageLine(std::string_view message, const std::vector<std::string>& names);

}  // namespace nb::batch
