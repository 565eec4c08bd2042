#pragma once
#include "core/session.h"

namespace nb {

/// The saturation rule on one pixel: the strictly largest channel raised to floor(v x (1 + f)),
/// the other two lowered to floor(v x (1 - f)), tested for red, green, blue in turn.
void SaturatePixel(int32_t& r, int32_t& g, int32_t& b, double factor);

/// The rule over columns 0..m and rows 0..floor(Aspect x m) of SrcR, SrcG, SrcB.
void AdjustSaturation(Session& s, double factor, int m, double progressWidth);

/// The click of Command8 ("彩度調節　％").
void Command8Click(Session& s);

}  // namespace nb
