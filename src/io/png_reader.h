#pragma once
// PNG files decoded and written with libpng.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/status.h"
#include "io/picture_limits.h"
#include "io/picture_source.h"
#include "io/upright_picture.h"

namespace nb::io {

/// The header of a PNG file: its size and what decoding it costs.
Result<PictureInfo> ReadPngInfo(PictureSource& in);

/// Decodes a PNG file into colour values, top row first (transparency is dropped, the colours
/// kept). A damaged header fails with libpng's reason; image data that ends early or is damaged
/// keeps the rows read before, and Decoded::partial says why.
Result<Decoded> DecodePng(PictureSource& in);

using PngText = std::vector<std::pair<std::string, std::string>>;

/// Encodes w x h colour values as an 8-bit RGB PNG carrying the text entries (UTF-8). Returns
/// "" on success, else a short reason.
std::string EncodePng(const uint32_t* colors, int width, int height, const PngText& text,
                      std::vector<uint8_t>* out);

}  // namespace nb::io
