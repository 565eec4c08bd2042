#pragma once
#include "core/area.h"
#include "core/paint_settings.h"
#include "core/row_progress.h"
#include "core/session.h"
#include "core/surface.h"
#include "core/work_state.h"

namespace nb {

/// Mixes the source and the paint grid at the level (0 painting .. 10 photo) onto `pad` over
/// rows 1..lastY and columns 1..lastX of the area (kept inside the grids): floor of the
/// weighted mean per channel. Row 0 and column 0 keep what the pad showed.
void BlendArea(SourceView src, const PaintGrid& paint, const BlendSettings& blend, Area area,
               Surface& pad, const RowProgress& progress);

/// The click of Command5 ("元写真合成").
Outcome Command5Click(Session& s);

}  // namespace nb
