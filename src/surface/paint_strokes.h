#pragma once
#include "core/session.h"

namespace nb {

enum class StrokeRules { SurfaceType, Auto };

/// Lays strokes k = 0..n on a pad of width w (512 or 1024) over the stroke area, coarse to
/// fine, each stopping at line pixels; zeroes the paint grids over the stroke area first and
/// leaves in them each painted value + step. HScroll4 follows k / (n / 1000).
/// Reads Combo1, Text27..Text29, Text35, Text36 and the SurfaceFactors once: the controls do
/// not change while it runs.
void PaintStrokes(Session& s, int w, int n, StrokeRules rules);

/// Draws one stroke of size `size` centred on (x, y) in the colour (r, g, b): wide for even k,
/// tall for odd k; each line of it runs outwards from the centre and stops at the first line
/// pixel. Row (or column) j of the stroke gets the colour + j on the pad and in the paint
/// grids. Needs x + 2 x size and y + 2 x size inside the grids; plots off the pad are dropped.
void DrawStroke(Session& s, int x, int y, int k, int size, double r, double g, double b);

}  // namespace nb
