#pragma once
// BMP files laid out by hand, for tests and fuzz seeds: Qt writes only 40-byte headers, bottom
// row first, uncompressed, at a depth of its own choosing.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace nb::test::bmp {

using Bytes = std::vector<uint8_t>;
using Masks = std::array<uint32_t, 4>;  // red, green, blue, alpha

inline void Put(Bytes& d, size_t at, uint32_t v, int n) {
  if (d.size() < at + n) d.resize(at + n);
  for (int i = 0; i < n; ++i) d[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// What a file holds; File() lays it out with the pixels right after the palette and `gap`.
struct Layout {
  int header = 40;
  int width = 4, height = 3;  // a negative height: top row first
  int bits = 24;
  uint32_t compression = 0;
  Masks masks{};  // in the header from 52 bytes up, else after it for compression 3 and 6
  std::vector<uint32_t> palette = {};
  uint32_t colorsUsed = 0;
  Bytes pixels = {};
  size_t gap = 0;
  std::vector<std::pair<int, uint32_t>> words = {};  // (offset in the header, value), last
  Bytes profile = {};  // after the pixels, pointed at by a V5 header's profile fields
};

inline Bytes File(const Layout& l) {
  Bytes d(14 + l.header);
  d[0] = 'B';
  d[1] = 'M';
  Put(d, 14, l.header, 4);
  if (l.header == 12) {
    Put(d, 18, l.width, 2);
    Put(d, 20, l.height, 2);
    Put(d, 22, 1, 2);
    Put(d, 24, l.bits, 2);
  } else {
    Put(d, 18, l.width, 4);
    Put(d, 22, l.height, 4);
    Put(d, 26, 1, 2);
    Put(d, 28, l.bits, 2);
    Put(d, 30, l.compression, 4);
    Put(d, 46, l.colorsUsed, 4);
    for (int i = 0; i < 4 && 44 + 4 * i <= l.header && l.header != 64; ++i) {
      Put(d, 54 + 4 * i, l.masks[i], 4);
    }
  }
  if ((l.header == 40 || l.header == 64) && (l.compression == 3 || l.compression == 6)) {
    for (int i = 0; i < (l.compression == 6 ? 4 : 3); ++i) Put(d, d.size(), l.masks[i], 4);
  }
  for (uint32_t c : l.palette) {
    d.insert(d.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    if (l.header != 12) d.push_back(0);
  }
  d.resize(d.size() + l.gap, 0xEE);
  Put(d, 10, d.size(), 4);
  d.insert(d.end(), l.pixels.begin(), l.pixels.end());
  if (!l.profile.empty()) {
    Put(d, 14 + 56, 0x4D424544, 4);  // 'MBED'
    Put(d, 14 + 112, d.size() - 14, 4);
    Put(d, 14 + 116, l.profile.size(), 4);
    d.insert(d.end(), l.profile.begin(), l.profile.end());
  }
  for (const auto& [at, value] : l.words) Put(d, 14 + at, value, 4);
  Put(d, 2, d.size(), 4);
  return d;
}

// `bits`-bit values as stored: bottom row first unless top-down, rows padded to 4 bytes.
inline Bytes Rows(int w, int h, int bits, const std::function<uint32_t(int, int)>& value,
                  bool topDown = false) {
  const size_t stride = (size_t(w) * bits + 31) / 32 * 4;
  Bytes d(stride * h);
  for (int r = 0; r < h; ++r) {
    uint8_t* row = &d[r * stride];
    const int y = topDown ? r : h - 1 - r;
    for (int x = 0; x < w; ++x) {
      const uint32_t v = value(x, y);
      const size_t bit = size_t(x) * bits;
      if (bits < 8) {
        row[bit / 8] |= v << (8 - bits - bit % 8);
      } else {
        for (int i = 0; i < bits / 8; ++i) row[bit / 8 + i] = uint8_t(v >> (8 * i));
      }
    }
  }
  return d;
}

}  // namespace nb::test::bmp
