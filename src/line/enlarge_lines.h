#pragma once
#include <cstdint>

#include "core/area.h"
#include "core/grid.h"
#include "core/row_progress.h"
#include "core/work_state.h"

namespace nb {

/// A painting's grids at the pad's scale beside a render's: a sampling of the photo at the pad's
/// width, and the levels and line mask found from it. Small and on their own, so that the
/// render's grids keep its own sampling.
struct PadScaleGrids {
  /// Grids for the pad's area at `aspect`, every cell 0.
  explicit PadScaleGrids(double aspect);
  PadScaleGrids(const PadScaleGrids&) = delete;
  PadScaleGrids& operator=(const PadScaleGrids&) = delete;

  GridArena arena{3 * WorkGrid<int32_t>::kArenaBytes + 3 * WorkGrid<uint8_t>::kArenaBytes};
  WorkGrid<int32_t> r{arena}, g{arena}, b{arena};
  WorkGrid<uint8_t> gray{arena};
  WorkGrid<uint8_t> levels{arena};  // 255, 160, 80 or 0
  WorkGrid<uint8_t> mask{arena};    // 1 on a line pixel
  SourceGrids Source() { return {r, g, b, gray}; }
};

/// Each cell (X, Y) of `area` of `out` takes the value of cell (floor(X / s), floor(Y / s)) of
/// `small`, s = to / from (at least 1): every cell of the smaller grid covers its s x s block.
/// `small` must hold those cells.
void EnlargeGrid(const WorkGrid<uint8_t>& small, int from, int to, Area area,
                 WorkGrid<uint8_t>& out, const RowProgress& progress);

}  // namespace nb
