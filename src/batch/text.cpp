/*
 * Turns text headed for a terminal into printable form. TerminalText escapes it one UTF-8 sequence
 * at a time. MessageLine pulls the given names out of a message whole and escapes the text between
 * them, so the message's line ends become ": " while a name's own line ends stay escaped.
 */
#include "batch/text.h"

#include <algorithm>
#include <cstdint>

#include "settings/json_text.h"

namespace nb::batch {

namespace {

void AppendHex(std::string& out, unsigned char c) {
  static const char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

}  // namespace

std::string TerminalText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // A length of 0 marks a byte that starts no valid sequence; that byte alone is escaped and the
    // scan moves on by one.
    const size_t n = Utf8Length(text, i);
    // U+0080..U+009F arrive as C2 80..C2 9F; some terminals obey them as controls.
    const bool c1 = n == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
    if (n == 0 || (n == 1 && (c < 0x20 || c == 0x7F))) {
      AppendHex(out, c);
      ++i;
    } else if (c1) {
      AppendHex(out, c);
      AppendHex(out, static_cast<unsigned char>(text[i + 1]));
      i += 2;
    } else if (c == '\\') {
      out += "\\\\";
      ++i;
    } else {
      out.append(text, i, n);
      i += n;
    }
  }
  return out;
}

std::string MessageLine(std::string_view message, const std::vector<std::string>& names) {
  // Longest first, so a path wins over the file name inside it.
  std::vector<std::string_view> sorted;
  for (const std::string& n : names) {
    // An empty name would match at every i without advancing it, so the scan below would never
    // end.
    if (!n.empty()) sorted.push_back(n);
  }
  std::sort(sorted.begin(), sorted.end(),
            [](std::string_view a, std::string_view b) { return a.size() > b.size(); });
  std::string out;
  size_t plain = 0;  // start of the text not yet escaped
  auto flush = [&](size_t end) {
    std::string_view part = message.substr(plain, end - plain);
    for (size_t nl; (nl = part.find('\n')) != std::string_view::npos;) {
      out += TerminalText(part.substr(0, nl)) + ": ";
      part.remove_prefix(nl + 1);
    }
    out += TerminalText(part);
  };
  // E.g. "a.jpg\nbad" with name "a.jpg": the name is copied at 0, then the final flush turns
  // "\nbad" into ": bad", giving "a.jpg: bad".
  for (size_t i = 0; i < message.size();) {
    const auto name = std::find_if(sorted.begin(), sorted.end(), [&](std::string_view n) {
      return message.compare(i, n.size(), n) == 0;
    });
    if (name == sorted.end()) {
      ++i;
      continue;
    }
    flush(i);
    out += TerminalText(*name);
    i += name->size();
    plain = i;
  }
  flush(message.size());
  return out;
}

}  // namespace nb::batch
