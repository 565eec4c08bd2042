#pragma once
// BMP files decoded without Qt.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/surface.h"
#include "io/colour_profile.h"

namespace nb::io {

/// Decodes a BMP file held in memory into *out (colour values red | green << 8 | blue << 16,
/// top row first, as stored; the top byte holds the opacity where the header declares an
/// alpha mask, else 0). *colour says what the values mean. Returns "" on success, else a short
/// reason in Japanese and *out unchanged.
std::string DecodeBmp(const uint8_t* data, size_t size, Picture* out,
                      ColourDescription* colour = nullptr);

}  // namespace nb::io
