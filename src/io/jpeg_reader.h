#pragma once
// JPEG files decoded with libjpeg-turbo, upright as their EXIF orientation asks.
#include <cstddef>
#include <cstdint>

#include "core/status.h"
#include "io/colour_profile.h"
#include "io/picture_limits.h"
#include "io/picture_source.h"
#include "io/upright_picture.h"

namespace nb::io {

/// The header of a JPEG file: its size upright and what decoding it costs. Reads only up to
/// the first scan.
Result<PictureInfo> ReadJpegInfo(PictureSource& in);

/// Decodes a JPEG file into colour values, top row first, upright. A damaged header fails with
/// libjpeg's reason; coded data that ends early or is damaged decodes as far as it goes, as
/// photo viewers show it, and Decoded::partial says why. The colours are as stored: *colour
/// says what they mean (four inks stay as stored when a profile came with them).
/// With `rows`, they are handed to it as they are decoded, so their colours are converted
/// meanwhile; it is drained before this returns.
Result<Decoded> DecodeJpeg(PictureSource& in, ColourDescription* colour = nullptr,
                           ColoursWhileReading* rows = nullptr);

/// The EXIF orientation (1..8) in the APP1 segment's payload, 1 when absent or unreadable.
int ExifOrientation(const uint8_t* app1, size_t size);

}  // namespace nb::io
