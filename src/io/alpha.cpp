#include "io/alpha.h"

namespace nb::io {

void CompositeOntoWhite(Picture* picture) {
  for (uint32_t& v : picture->colors) {
    const uint32_t a = v >> 24;
    if (a == 255) {
      v &= 0xFFFFFF;
      continue;
    }
    // c x a + 255 x (255 - a), rounded: a sum over 255 is never exactly half way.
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      const uint32_t c = v >> shift & 0xFF;
      out |= ((c * a + 255 * (255 - a) + 127) / 255) << shift;
    }
    v = out;
  }
}

bool AnyTopByte(const Picture& picture) {
  uint32_t all = 0;
  for (uint32_t v : picture.colors) all |= v;
  return (all >> 24) != 0;
}

}  // namespace nb::io
