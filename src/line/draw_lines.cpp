#include "line/draw_lines.h"

#include <algorithm>

namespace nb {

namespace {
// floor(factor x source), limited to what a line colour can hold. Limiting first and
// truncating then gives the same whole number and lets the loop run in vector registers.
inline uint8_t LineColour(double factor, int32_t source) {
  double v = factor * source;
  v = v > 0 ? v : 0;  // also NaN
  v = v < 255 ? v : 255;
  return static_cast<uint8_t>(static_cast<int>(v));
}

// 1 where a line pixel is plotted.
inline unsigned LinePixel(uint8_t mask, uint8_t r, uint8_t g, uint8_t b) {
  return (mask == 1) & (r < 250) & (g < 250) & (b < 250);
}

// Plots the row's line pixels; near-white lines are left out so the pad shows through.
void PlotRow(uint32_t* __restrict row, int last, const uint8_t* __restrict mask,
             const uint8_t* __restrict r, const uint8_t* __restrict g,
             const uint8_t* __restrict b) {
  // Rows without a line pixel leave the pad untouched. Both loops are free of branches, as
  // line pixels fall at random.
  unsigned any = 0;
  for (int x = 0; x <= last; ++x) any |= LinePixel(mask[x], r[x], g[x], b[x]);
  if (!any) return;
  for (int x = 0; x <= last; ++x) {
    const bool line = LinePixel(mask[x], r[x], g[x], b[x]);
    const uint32_t colour =
        r[x] | static_cast<uint32_t>(g[x]) << 8 | static_cast<uint32_t>(b[x]) << 16;
    row[x] = line ? colour : row[x];
  }
}

}  // namespace

void DrawLines(SourceView src, const WorkGrid<uint8_t>& mask, const double (&factor)[3], Area area,
               LineColourGrids lines, Surface* pad, const RowProgress& progress,
               const ColourPlaces* places) {
  const int m = area.lastX;
  uint32_t* const pixels = pad ? pad->RowsTarget(area.lastY) : nullptr;
  const int width = pad ? pad->Width() : 0, height = pad ? pad->Height() : 0;
  progress.ForRows(0, area.lastY, [&](int y) {
    const uint8_t* maskRow = mask.Row(y);
    uint8_t* __restrict lineR = lines.r.Row(y);
    uint8_t* __restrict lineG = lines.g.Row(y);
    uint8_t* __restrict lineB = lines.b.Row(y);
    if (places) {
      const int from = places->rows[static_cast<size_t>(y)];
      const int32_t *srcR = src.r.Row(from), *srcG = src.g.Row(from), *srcB = src.b.Row(from);
      for (int x = 0; x <= m; ++x) {
        const int at = places->columns[static_cast<size_t>(x)];
        lineR[x] = LineColour(factor[0], srcR[at]);
        lineG[x] = LineColour(factor[1], srcG[at]);
        lineB[x] = LineColour(factor[2], srcB[at]);
      }
    } else {
      // The grids never overlap; saying so lets the colour loops run in vector registers.
      const int32_t* __restrict srcR = src.r.Row(y);
      const int32_t* __restrict srcG = src.g.Row(y);
      const int32_t* __restrict srcB = src.b.Row(y);
      for (int x = 0; x <= m; ++x) lineR[x] = LineColour(factor[0], srcR[x]);
      for (int x = 0; x <= m; ++x) lineG[x] = LineColour(factor[1], srcG[x]);
      for (int x = 0; x <= m; ++x) lineB[x] = LineColour(factor[2], srcB[x]);
    }
    if (pixels && y < height) {
      PlotRow(pixels + static_cast<size_t>(y) * width, std::min(m, width - 1), maskRow, lineR,
              lineG, lineB);
      pad->Changed();
    }
  });
}

}  // namespace nb
