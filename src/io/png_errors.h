#pragma once
// libpng's error hooks, for a context with a `char reason[]` given to libpng as its error
// pointer: an error keeps libpng's reason there and jumps back to the caller's setjmp.
#include <png.h>

#include <cstdio>

namespace nb::io::png {

template <class Context>
[[noreturn]] void EscapeOnError(png_structp png, png_const_charp message) {
  auto* c = static_cast<Context*>(png_get_error_ptr(png));
  std::snprintf(c->reason, sizeof c->reason, "%s", message ? message : "");
  png_longjmp(png, 1);
}

inline void Silent(png_structp, png_const_charp) {}

}  // namespace nb::io::png
