#pragma once
#include <cstdint>

#include "core/area.h"
#include "core/paint_settings.h"
#include "core/row_progress.h"
#include "core/surface.h"
#include "core/work_state.h"

namespace nb {

/// Classes every cell of the area into `levels` (255, 160, 80, 0) by what the line type
/// measures and the three boundaries, the last test that holds winning, and plots the levels
/// in grey on `pad`. The share types skip black cells (brightness 0), which keep their level;
/// LineType::kNone classes nothing and plots nothing. The caller zeroes `levels` first.
void BuildLevelMap(SourceView src, LineType type, double high, double mid, double low, Area area,
                   WorkGrid<uint8_t>& levels, Surface& pad, const RowProgress& progress);

/// mask = 1 where the level differs from the right or the lower neighbour (rows and columns
/// of the area from 1; reads the column and row just outside it).
void MarkLevelChanges(const WorkGrid<uint8_t>& levels, Area area, WorkGrid<uint8_t>& mask,
                      const RowProgress& progress);

/// mask = 1 where at least 4 of the 9 cells of the 3 x 3 neighbourhood differ from the cell
/// by at least 100 - density in a channel (rows and columns of the area from 1).
void MarkContours(SourceView src, double density, Area area, WorkGrid<uint8_t>& mask,
                  const RowProgress& progress);

/// How many contour hits bring their cell's counter to 4 or more, at the given density (the
/// automatic mode's measure of how busy the picture is): a cell with h >= 4 hits adds h - 3.
double CountContourHits(SourceView src, double density, Area area, const RowProgress& progress);

}  // namespace nb
