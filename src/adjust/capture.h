#pragma once
#include "core/session.h"

namespace nb {

/// Reads the pad back into PaintR, PaintG, PaintB over columns 0..m and rows
/// 0..floor(Aspect x m); outside the pad's picture gives black.
void CaptureArea(Session& s, int m, double progressWidth);

/// The sketch-pad capture: CaptureArea over the pad area (m = 511, divisor 516).
inline void CaptureSketchPad(Session& s) { CaptureArea(s, 511, 516); }

/// Plots the paint grids on the pad over columns 0..m and rows 0..floor(Aspect x m).
void ReplotArea(Session& s, int m, double progressWidth);

}  // namespace nb
