#pragma once
// BMP files decoded without Qt.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/surface.h"

namespace nb::io {

/// Decodes a BMP file held in memory into *out (colour values red | green << 8 | blue << 16,
/// top row first, the top byte 0). Returns "" on success, else a short reason in Japanese and
/// *out unchanged.
std::string DecodeBmp(const uint8_t* data, size_t size, Picture* out);

}  // namespace nb::io
