#pragma once
// Transparent pixels are paper: they show the white of the empty pad.
#include "core/surface.h"

namespace nb::io {

/// Lays each pixel whose colour value carries an opacity in its top byte (255 opaque) onto
/// white and clears the top byte. Opaque pixels keep their colour exactly.
void CompositeOntoWhite(Picture* picture);

/// True when some colour value's top byte is not 0.
bool AnyTopByte(const Picture& picture);

}  // namespace nb::io
