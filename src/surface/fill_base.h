#pragma once

#include "core/area.h"
#include "core/paint_settings.h"
#include "core/row_progress.h"
#include "core/surface.h"
#include "core/work_state.h"

namespace nb {

/// Base value of one channel by the surface colour rules: additive is s - 250 + P / 2, at
/// least 0; every other rule multiplicative (F x s).
double BaseValue(bool additive, double source, double percent, double factor);

/// Paints every pixel of the area on `pad` from the source by the surface type (additive, or
/// else multiplicative), its percentages and factors.
void FillBase(SourceView src, const SurfaceSettings& surface, Area area, Surface& pad,
              const RowProgress& progress);

}  // namespace nb
