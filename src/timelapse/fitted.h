#pragma once
// Frames of another size than the time-lapse's, as both encoders take them.
#include <cstdint>
#include <vector>

#include "timelapse/encoder.h"

namespace nb::timelapse {

// The frame in a buffer of exactly width x height, scaled to it by nearest pixels when its size
// differs (the pad grows to the full size for a full-size save).
inline const uint32_t* Fitted(FrameView f, int width, int height, std::vector<uint32_t>* buffer) {
  if (f.width == width && f.height == height) return f.pixels;
  buffer->resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const uint32_t* from = f.pixels + static_cast<size_t>(int64_t{y} * f.height / height) * f.width;
    uint32_t* to = buffer->data() + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) to[x] = from[int64_t{x} * f.width / width];
  }
  return buffer->data();
}

}  // namespace nb::timelapse
