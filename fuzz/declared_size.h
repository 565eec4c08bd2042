#pragma once
// The picture size a file's header announces, read before decoding so that the fuzz targets can
// pass over inputs too slow to decode.
#include <cstddef>
#include <cstdint>
#include <utility>

namespace nb::fuzz {

inline uint32_t Big(const uint8_t* p, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | p[i];
  return v;
}
inline uint32_t Little(const uint8_t* p, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

// The size a header declares, 0 x 0 where it cannot tell: a few bytes can announce a picture of
// gigabytes, which the 1 GiB limit of the loader lets through but would make one run take
// seconds.
inline std::pair<int64_t, int64_t> DeclaredSize(const uint8_t* d, size_t n) {
  if (n >= 24 && d[0] == 0x89 && d[1] == 'P') return {Big(d + 16, 4), Big(d + 20, 4)};
  if (n >= 26 && d[0] == 'B' && d[1] == 'M') {
    if (Little(d + 14, 4) == 12) return {Little(d + 18, 2), Little(d + 20, 2)};
    const auto h = static_cast<int32_t>(Little(d + 22, 4));
    return {static_cast<int32_t>(Little(d + 18, 4)), h < 0 ? -int64_t{h} : h};
  }
  if (n >= 4 && d[0] == 0xFF && d[1] == 0xD8) {
    // The first frame header: height and width after its length and precision. libjpeg skips
    // stray bytes, fill bytes and FF 00 between segments with only a warning, so must we, or a
    // junk byte hides the frame.
    for (size_t at = 2; at + 9 <= n;) {
      const uint8_t marker = d[at + 1];
      if (d[at] != 0xFF || marker == 0xFF || marker == 0) {
        ++at;
      } else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                 marker != 0xCC) {
        return {Big(d + at + 7, 2), Big(d + at + 5, 2)};
      } else if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
        at += 2;  // no length follows these
      } else {
        at += 2 + Big(d + at + 2, 2);
      }
    }
  }
  return {0, 0};
}

// False when the header announces more than `maxPixels` pixels. Divided, not multiplied: two
// 32-bit PNG sides overflow 64 bits.
inline bool SmallEnough(const uint8_t* data, size_t size, int64_t maxPixels) {
  const auto [w, h] = DeclaredSize(data, size);
  return w <= 0 || h <= 0 || w <= maxPixels / h;
}

}  // namespace nb::fuzz
