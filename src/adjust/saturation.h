#pragma once
#include <cstdint>

#include "core/area.h"
#include "core/paint_settings.h"
#include "core/row_progress.h"
#include "core/session.h"
#include "core/undo_point.h"
#include "core/work_state.h"

namespace nb {

/// The saturation rule on one pixel: the strictly largest channel raised to floor(v x (1 + f)),
/// the other two lowered to floor(v x (1 - f)), tested for red, green, blue in turn.
void SaturatePixel(int32_t& r, int32_t& g, int32_t& b, double factor);

/// The rule over the area (kept inside the grids) of the source channels; the brightness
/// stays as sampled. A keeper is handed each of its rows as the pass found it.
void AdjustSaturation(const SaturationSettings& saturation, Area area, SourceGrids src,
                      const RowProgress& progress, SourceRowKeeper* keeper = nullptr);

/// The click of Command8 ("彩度調節　％").
Outcome Command8Click(Session& s);

}  // namespace nb
