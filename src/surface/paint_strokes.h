#pragma once
#include "core/session.h"

namespace nb {

enum class StrokeRules { SurfaceType, Auto };

/// Lays strokes k = 0..n on a pad of width w (512 or 1024) over the stroke area, coarse to
/// fine, each stopping at line pixels; zeroes the paint grids over the stroke area first and
/// leaves in them each painted value + step. HScroll4 follows k / (n / 1000).
void PaintStrokes(Session& s, int w, int n, StrokeRules rules);

}  // namespace nb
