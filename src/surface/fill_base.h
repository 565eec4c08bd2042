#pragma once
#include "core/session.h"

namespace nb {

/// Base value of one channel by the surface colour rules: "加減" is additive (s - 250 + P / 2,
/// at least 0), every other text multiplicative (F x s).
double BaseValue(bool additive, double source, double percent, double factor);

/// Paints every pixel of columns 0..m, rows 0..floor(Aspect x m) by the surface type of Combo1,
/// the percentages of Text27..Text29 and the SurfaceFactors; HScroll2 after each row with
/// progressWidth.
void FillBase(Session& s, int m, double progressWidth);

}  // namespace nb
