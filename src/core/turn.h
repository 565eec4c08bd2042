#pragma once
// Quarter turns of pictures, for painting portrait photos along the pad's long side.
#include <cstdint>

#include "core/surface.h"

namespace nb {

/// The picture turned a quarter turn clockwise: w x h becomes h x w, its top row becoming the
/// right column.
Picture TurnClockwise(const Picture& picture);

/// A w x h image turned a quarter turn counter-clockwise into an h x w picture, its right
/// column becoming the top row: undoes TurnClockwise.
Picture TurnCounterClockwise(const uint32_t* pixels, int width, int height);

}  // namespace nb
