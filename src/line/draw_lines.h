#pragma once
#include <cstdint>

#include "core/area.h"
#include "core/row_progress.h"
#include "core/surface.h"
#include "core/work_state.h"

namespace nb {

/// Line colours over the area into `lines`: floor(factor x source) per channel, limited to
/// 0..255. With a `pad`, line pixels (mask 1) whose three colours are all below 250 are
/// plotted on it in those colours.
void DrawLines(SourceView src, const WorkGrid<uint8_t>& mask, const double (&factor)[3], Area area,
               LineColourGrids lines, Surface* pad, const RowProgress& progress);

}  // namespace nb
