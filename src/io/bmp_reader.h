#pragma once
// BMP files decoded without Qt: the header gives the format, then the pixels are read row by
// row from the file.
#include <array>
#include <cstdint>

#include "core/status.h"
#include "io/colour_profile.h"
#include "io/picture_limits.h"
#include "io/picture_source.h"
#include "io/upright_picture.h"

namespace nb::io {

/// What a BMP file's headers say: the picture's size and how its pixels are stored.
struct BmpFormat {
  int64_t width = 0, rows = 0;
  bool topDown = false;
  int bits = 0;
  uint32_t compression = 0;             // 0 plain, 1 RLE8, 2 RLE4, 3 or 6 bit fields
  std::array<uint32_t, 4> masks{};      // red, green, blue, alpha (0: none) of 16, 32 bits
  bool bitfields = false;               // 16 bits always; 32 bits unless plain B, G, R, X
  std::array<uint32_t, 256> palette{};  // colour values; entries past the file's stay black
  ColourDescription colour;             // what the values mean (alpha: the top byte's)
  uint64_t profileAt = 0;               // an embedded profile still to read after the pixels
  uint32_t profileSize = 0;             // 0: none left to read
};

/// Reads the headers, masks and palette, and passes over the bytes up to the pixels. Fails
/// with a short reason in Japanese for anything but a BMP we can decode.
Result<BmpFormat> ReadBmpHeader(PictureSource& in);

/// Decodes the pixels that follow the headers into colour values red | green << 8 | blue << 16,
/// top row first, as stored (the top byte holds the opacity where the header declares an alpha
/// mask, else 0). Pixels that end early keep the rows read before, and Decoded::partial says
/// why. *colour says what the values mean; a profile after the pixels is read on to.
Result<Decoded> DecodeBmpPixels(PictureSource& in, const BmpFormat& format,
                                ColourDescription* colour = nullptr);

/// Both steps.
Result<Decoded> DecodeBmp(PictureSource& in, ColourDescription* colour = nullptr);

/// The header of a BMP file: its size and what decoding it costs.
Result<PictureInfo> ReadBmpInfo(PictureSource& in);

}  // namespace nb::io
