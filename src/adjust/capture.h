#pragma once
#include <cstdint>

#include "core/area.h"
#include "core/row_progress.h"
#include "core/session.h"
#include "core/surface.h"
#include "core/work_state.h"

namespace nb {

/// Reads what `pad` shows in its current persistence mode back into the paint grid over the
/// area (kept inside the grids); outside the pad's picture gives black.
void CaptureArea(const Surface& pad, Area area, PaintGrid& paint, const RowProgress& progress);

/// The sketch-pad capture of the session: the pad's area into the paint grid, with the pad's
/// progress over rows.
void CaptureSketchPad(Session& s);

/// Plots the paint grid on `pad`'s drawing target over the area (kept inside the grids).
void ReplotArea(const PaintGrid& paint, Area area, Surface& pad, const RowProgress& progress);

}  // namespace nb
