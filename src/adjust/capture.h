#pragma once
#include <cstdint>
#include <optional>

#include "core/area.h"
#include "core/row_progress.h"
#include "core/session.h"
#include "core/surface.h"
#include "core/work_state.h"

namespace nb {

/// Reads what `pad` shows in its current persistence mode back into the paint grid over the
/// area (kept inside the grids); outside the pad's picture gives black. Returns the colour of
/// the last cell read (-1 outside the picture), none for an empty area.
std::optional<int64_t> CaptureArea(const Surface& pad, Area area, PaintGrid& paint,
                                   const RowProgress& progress);

/// Keeps a capture's last colour in the work state as the pixel colour and its TempG.
void RecordCapture(WorkState& st, std::optional<int64_t> lastColor);

/// The sketch-pad capture of the session: the pad's area into the paint grid, with the pad's
/// progress over rows.
void CaptureSketchPad(Session& s);

/// Plots the paint grid on `pad`'s drawing target over the area (kept inside the grids).
void ReplotArea(const PaintGrid& paint, Area area, Surface& pad, const RowProgress& progress);

}  // namespace nb
