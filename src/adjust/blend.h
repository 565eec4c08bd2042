#pragma once
#include "core/session.h"

namespace nb {

/// Mixes the source and paint grids at the level (0 painting .. 10 photo) onto the pad over
/// rows 1..floor(Aspect x m) and columns 1..m.
void BlendArea(Session& s, double level, int m, double progressWidth);

/// The click of Command5 ("元写真合成").
void Command5Click(Session& s);

}  // namespace nb
