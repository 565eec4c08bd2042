#pragma once
// JPEG files decoded with libjpeg-turbo, upright as their EXIF orientation asks.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/surface.h"
#include "io/colour_profile.h"

namespace nb::io {

/// Decodes a JPEG file held in memory into *out (colour values, top row first). Returns "" on
/// success, else a short reason and *out unchanged. Damaged coded data decodes as far as it
/// goes, as photo viewers show it; a damaged header is refused. The colours are as stored:
/// *colour says what they mean (four inks stay as stored when a profile came with them).
std::string DecodeJpeg(const uint8_t* data, size_t size, Picture* out,
                       ColourDescription* colour = nullptr);

/// The EXIF orientation (1..8) in the APP1 segment's payload, 1 when absent or unreadable.
int ExifOrientation(const uint8_t* app1, size_t size);

/// Turns a w x h picture upright for an EXIF orientation of 1..8 (5..8 swap its sides).
void Orient(Picture* picture, int orientation);

}  // namespace nb::io
