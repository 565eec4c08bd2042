#pragma once
#include <cstdint>
#include <vector>

#include "core/area.h"
#include "core/row_progress.h"
#include "core/surface.h"
#include "core/work_state.h"

namespace nb {

/// Where each pixel of an area reads its line colour: pixel (x, y) at (columns[x], rows[y]).
struct ColourPlaces {
  std::vector<int> columns, rows;
};

/// Line colours over the area into `lines`: floor(factor x source) per channel, limited to
/// 0..255, the source read at each pixel or, with `places`, where they say. With a `pad`, line
/// pixels (mask 1) whose three colours are all below 250 are plotted on it in those colours.
void DrawLines(SourceView src, const WorkGrid<uint8_t>& mask, const double (&factor)[3], Area area,
               LineColourGrids lines, Surface* pad, const RowProgress& progress,
               const ColourPlaces* places = nullptr);

}  // namespace nb
