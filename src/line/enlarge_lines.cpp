#include "line/enlarge_lines.h"

#include <algorithm>
#include <vector>

#include "core/shape.h"

namespace nb {

PadScaleGrids::PadScaleGrids(double aspect) {
  const GridSize size = GridSizeFor(512, aspect);
  for (WorkGrid<int32_t>* grid : {&r, &g, &b}) grid->Grow(size.width, size.height);
  for (WorkGrid<uint8_t>* grid : {&gray, &levels, &mask}) grid->Grow(size.width, size.height);
}

void EnlargeGrid(const WorkGrid<uint8_t>& small, int from, int to, Area area,
                 WorkGrid<uint8_t>& out, const RowProgress& progress) {
  // floor(X x from / to) in whole numbers: exact where X / s in doubles could round up.
  std::vector<int> columns(static_cast<size_t>(area.lastX) + 1);
  for (int x = 0; x <= area.lastX; ++x) {
    columns[static_cast<size_t>(x)] = static_cast<int>(int64_t{x} * from / to);
  }
  progress.ForRows(0, area.lastY, [&](int y) {
    const uint8_t* in = small.Row(static_cast<int>(int64_t{y} * from / to));
    uint8_t* row = out.Row(y);
    for (int x = 0; x <= area.lastX; ++x) row[x] = in[columns[static_cast<size_t>(x)]];
  });
}

void FollowPhotoInBand(const WorkGrid<uint8_t>& gray, int from, int to, Area area,
                       WorkGrid<uint8_t>& mask) {
  const int reach = std::max(1, to / from), w = area.lastX + 1, h = area.lastY + 1;
  // Sums of grey over every rectangle from (0, 0), one row and column of zeros before them.
  std::vector<uint32_t> sums(static_cast<size_t>(w + 1) * (h + 1), 0);
  const auto at = [&](int x, int y) -> uint32_t& {
    return sums[static_cast<size_t>(y) * (w + 1) + x];
  };
  for (int y = 0; y < h; ++y) {
    uint32_t row = 0;
    for (int x = 0; x < w; ++x) {
      row += gray.Row(y)[x];
      at(x + 1, y + 1) = at(x + 1, y) + row;
    }
  }
  for (int y = 0; y < h; ++y) {
    uint8_t* line = mask.Row(y);
    const int top = std::max(0, y - reach), bottom = std::min(h, y + reach + 1);
    for (int x = 0; x < w; ++x) {
      if (line[x] != 1) continue;
      const int left = std::max(0, x - reach), right = std::min(w, x + reach + 1);
      const uint64_t sum =
          uint64_t{at(right, bottom)} - at(left, bottom) - at(right, top) + at(left, top);
      const uint64_t cells = static_cast<uint64_t>(right - left) * (bottom - top);
      line[x] = uint64_t{gray.Row(y)[x]} * cells <= sum ? 1 : 0;
    }
  }
}

}  // namespace nb
