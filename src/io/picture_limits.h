#pragma once
// The size limit shared by every picture decoder, and what a header tells before decoding.
#include <cstdint>
#include <string>

namespace nb::io {

/// Decoded pictures above this many bytes (4 per pixel: 268,435,456 pixels, 16384 x 16384) are
/// refused from their header, before anything is allocated.
inline constexpr int64_t kDecodeLimitBytes = int64_t{1024} << 20;

/// Why a picture of the declared size must not be decoded, or "" when it may.
inline std::string SizeRefusal(int64_t width, int64_t height) {
  const int64_t pixels = kDecodeLimitBytes / 4;
  if (width > 0 && height > 0 && width > pixels / height) {
    return "画像が大きすぎます（" + std::to_string(width) + " x " + std::to_string(height) + "）";
  }
  return {};
}

enum class PictureFormat { kJpeg, kPng, kBmp };

/// A picture file's header: what decoding it will give and cost.
struct PictureInfo {
  PictureFormat format = PictureFormat::kJpeg;
  int64_t width = 0, height = 0;  // upright, after the EXIF orientation
  int64_t decodeBytes = 0;        // the most memory the decode holds: picture and decoder
};

}  // namespace nb::io
