#pragma once
// The library as its users call it: options by name, a painting of generated pixels, its saves.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "nubaros/nubaros.h"

namespace nb::test {

struct FreeOptions {
  void operator()(nubaros_options* o) const { nubaros_options_free(o); }
};
struct FreeResult {
  void operator()(nubaros_result* r) const { nubaros_result_free(r); }
};
using OptionsPtr = std::unique_ptr<nubaros_options, FreeOptions>;
using ResultPtr = std::unique_ptr<nubaros_result, FreeResult>;

/// Options from (name, value) pairs, every one of them taken; null values are flags.
inline OptionsPtr OptionsOf(const std::vector<std::pair<std::string, const char*>>& given) {
  OptionsPtr o(nubaros_options_new());
  for (const auto& [name, value] : given) {
    if (nubaros_options_set(o.get(), name.c_str(), value) != NUBAROS_OK) return nullptr;
  }
  return o;
}

/// An RGB or RGBA picture, rows packed: gradients, a dark disc and a bright bar, so that it has
/// averages, levels and contours; with alpha, transparency rising to the right.
inline std::vector<uint8_t> GeneratedPixels(int w, int h, int channels) {
  std::vector<uint8_t> p(static_cast<size_t>(w) * h * channels);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* px = &p[(static_cast<size_t>(y) * w + x) * channels];
      const int dx = x - w / 3, dy = y - h / 2;
      const bool disc = dx * dx + dy * dy < (h / 4) * (h / 4);
      const bool bar = x >= w / 2 && x < w / 2 + w / 3 && y >= h / 5 && y < h / 5 + h / 8;
      px[0] = static_cast<uint8_t>(disc ? 30 : bar ? 240 : 255 * x / w);
      px[1] = static_cast<uint8_t>(disc ? 20 : bar ? 230 : 255 * y / h);
      px[2] = static_cast<uint8_t>(disc ? 60 : bar ? 200 : 160 - 100 * x / w);
      if (channels == 4) px[3] = static_cast<uint8_t>(x < w / 2 ? 255 : 255 - 250 * x / w);
    }
  }
  return p;
}

/// One save: its size and RGB bytes.
struct Save {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  bool operator==(const Save&) const = default;
};

inline std::vector<Save> SavesOf(const nubaros_result* r) {
  std::vector<Save> saves;
  for (size_t i = 0; i < nubaros_result_save_count(r); ++i) {
    const uint8_t* px = nullptr;
    Save s;
    if (nubaros_result_save(r, i, &px, &s.width, &s.height) != NUBAROS_OK) return {};
    s.rgb.assign(px, px + static_cast<size_t>(s.width) * s.height * 3);
    saves.push_back(std::move(s));
  }
  return saves;
}

}  // namespace nb::test
