#include "core/status.h"

#include <locale.h>
#include <string.h>

#include <cstdio>

namespace nb {

namespace {

locale_t JapaneseMessages() {
  // Made once and never freed: every thread may use it at any time.
  static const locale_t japanese = [] {
    for (const char* name : {"ja_JP.UTF-8", "ja_JP.utf8"}) {
      if (locale_t l = ::newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, name, nullptr)) return l;
    }
    return locale_t{};
  }();
  return japanese;
}

}  // namespace

std::string SystemReason(int errnum) {
  const locale_t japanese = JapaneseMessages();
  const char* text = japanese ? ::strerror_l(errnum, japanese) : nullptr;
  if (!text) {
    char buffer[256];
    // The GNU strerror_r returns its text, possibly not in buffer.
    text = ::strerror_r(errnum, buffer, sizeof buffer);
    return text ? std::string(text) : "error " + std::to_string(errnum);
  }
  return text;
}

Status Status::FromErrno(int errnum) { return Fail(SystemReason(errnum)); }

}  // namespace nb
