#pragma once
// PNG files decoded with libpng.
#include "core/status.h"
#include "io/colour_profile.h"
#include "io/picture_limits.h"
#include "io/picture_source.h"
#include "io/upright_picture.h"

namespace nb::io {

/// The header of a PNG file: its size and what decoding it costs.
Result<PictureInfo> ReadPngInfo(PictureSource& in);

/// Decodes a PNG file into colour values, top row first, as stored (an opacity in each top byte
/// where the file has transparency); *colour says what the values mean. A damaged header fails
/// with libpng's reason; image data that ends early or is damaged keeps the rows read before,
/// and Decoded::partial says why.
Result<Decoded> DecodePng(PictureSource& in, ColourDescription* colour = nullptr);

}  // namespace nb::io
