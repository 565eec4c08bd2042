#pragma once
// The size limit shared by every picture decoder.
#include <cstdint>
#include <string>

namespace nb::io {

/// Decoded pictures above this many bytes (4 per pixel) are refused before decoding.
inline constexpr int64_t kDecodeLimitBytes = int64_t{1024} << 20;

/// Why a picture of the declared size must not be decoded, or "" when it may.
inline std::string SizeRefusal(int64_t width, int64_t height) {
  const int64_t pixels = kDecodeLimitBytes / 4;
  if (width > 0 && height > 0 && width > pixels / height) {
    return "画像が大きすぎます（" + std::to_string(width) + " x " + std::to_string(height) + "）";
  }
  return {};
}

}  // namespace nb::io
