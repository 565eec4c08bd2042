#pragma once
// Time-lapse files of a painting: frames of the pad (colour values, red + 256 x green + 65536 x
// blue) encoded as they come, so that only compressed data is held.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/status.h"

namespace nb::timelapse {

enum class Kind { kWebp, kMp4 };

/// A time-lapse's frames (besides the held last one) and rate unless asked otherwise, in the
/// window and in the batch mode alike.
inline constexpr int kDefaultFrames = 150;
inline constexpr int kDefaultFps = 30;

/// The file name extension without the dot: "webp" or "mp4".
const char* ExtensionOf(Kind kind);

/// A frame: width x height colour values, row by row.
struct FrameView {
  const uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
};

/// Encodes frames of one size into one file's bytes. Frames of another size are scaled to it.
class Encoder {
 public:
  virtual ~Encoder() = default;
  /// Adds a frame shown for 1 / fps seconds.
  virtual Status Add(FrameView frame) = 0;
  /// Adds the last frame, shown for one second more than the others (WebP: exactly, in a
  /// lossless frame), and returns the whole file.
  virtual Result<std::vector<uint8_t>> Finish(FrameView last) = 0;
};

/// An encoder of frames width x height at fps frames a second.
Result<std::unique_ptr<Encoder>> MakeEncoder(Kind kind, int width, int height, int fps);

}  // namespace nb::timelapse
