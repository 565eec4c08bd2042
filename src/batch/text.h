#pragma once
// Text that leaves the program: names shown on a terminal, UTF-8 checks for the report.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nb::batch {

/// Length of the UTF-8 sequence at text[i], or 0 when the bytes there are not valid UTF-8
/// (overlong forms, surrogates and values past U+10FFFF are not).
size_t Utf8Length(std::string_view text, size_t i);

/// The text safe to print on a terminal: control characters (C0, DEL, C1) and bytes that are
/// not valid UTF-8 become \xHH, a backslash becomes \\; everything else is kept.
std::string TerminalText(std::string_view text);

/// A message of several lines as one terminal line: its line ends become ": ". The names (a
/// photo, its file name, ...) may hold line ends of their own: where one of them appears
/// in the message it is escaped whole, so its line ends stay \x0a.
std::string MessageLine(std::string_view message, const std::vector<std::string>& names);

}  // namespace nb::batch
