/*
 * Sizes the pad-scale grids for an aspect and enlarges a small byte grid by copying each cell over
 * its block; EnlargeGrid maps columns once, then fills rows through the progress runner.
 */
#include "line/enlarge_lines.h"

#include <vector>

#include "core/shape.h"

namespace nb {

PadScaleGrids::PadScaleGrids(double aspect) {
  const GridSize size = PadGridSize(aspect);
  for (WorkGrid<int32_t>* grid : {&r, &g, &b}) grid->Grow(size.width, size.height);
  for (WorkGrid<uint8_t>* grid : {&gray, &levels, &mask}) grid->Grow(size.width, size.height);
}

void EnlargeGrid(const WorkGrid<uint8_t>& small, int from, int to, Area area,
                 WorkGrid<uint8_t>& out, const RowProgress& progress) {
  // floor(X x from / to) in whole numbers: exact where X / s in doubles could round up.
  std::vector<int> columns(static_cast<size_t>(area.lastX) + 1);
  for (int x = 0; x <= area.lastX; ++x) {
    // The 64-bit product cannot overflow int; with from 1 and to 3, x = 5 reads column 5 / 3 = 1.
    columns[static_cast<size_t>(x)] = static_cast<int>(int64_t{x} * from / to);
  }
  progress.ForRows(0, area.lastY, [&](int y) {
    const uint8_t* in = small.Row(static_cast<int>(int64_t{y} * from / to));
    uint8_t* row = out.Row(y);
    for (int x = 0; x <= area.lastX; ++x) row[x] = in[columns[static_cast<size_t>(x)]];
  });
}

}  // namespace nb
