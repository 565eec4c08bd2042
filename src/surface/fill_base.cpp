/*
 * Fills pad rows 0..area.lastY, columns 0..area.lastX clipped to the pad width, with a per-channel
 * base colour from the three source channels, either additive or multiplicative. Rows are handed
 * out through the progress object's ForRows, and the pad is told of each row written.
 */
#include "surface/fill_base.h"

#include <algorithm>

namespace nb {

double BaseValue(bool additive, double source, double percent, double factor) {
  if (!additive) return factor * source;
  // Example: source 300, percent 100 gives 300 - 250 + 50 = 100; source 200, percent 0 gives -50,
  // clamped to 0.
  const double v = source - 250 + percent / 2;
  return v < 0 ? 0 : v;
}

namespace {
// One loop per kind, so that each runs in vector registers.
template <bool kAdditive>
void FillRow(uint32_t* __restrict row, int last, const int32_t* r, const int32_t* g,
             const int32_t* b, double pR, double pG, double pB, double fR, double fG, double fB) {
  for (int x = 0; x <= last; ++x) {
    row[x] = RGB(BaseValue(kAdditive, r[x], pR, fR), BaseValue(kAdditive, g[x], pG, fG),
                 BaseValue(kAdditive, b[x], pB, fB));
  }
}
}  // namespace

void FillBase(SourceView src, const SurfaceSettings& surface, Area area, Surface& pad,
              const RowProgress& progress) {
  const bool additive = surface.type == SurfaceType::kAdditive;
  const double pR = surface.percent[0], pG = surface.percent[1], pB = surface.percent[2];
  const double fR = surface.factor[0], fG = surface.factor[1], fB = surface.factor[2];
  const int m = area.lastX;
  uint32_t* const pixels = pad.RowsTarget(area.lastY);
  const int width = pad.Width(), height = pad.Height();
  progress.ForRows(0, area.lastY, [&](int y) {
    const int32_t* srcR = src.r.Row(y);
    const int32_t* srcG = src.g.Row(y);
    const int32_t* srcB = src.b.Row(y);
    // Rows at or past the pad height, or no target pixels, get a null row.
    uint32_t* row = pixels && y < height ? pixels + static_cast<size_t>(y) * width : nullptr;
    // With a null row, last is -1, so FillRow's loop never runs and never touches the null
    // pointer.
    const int last = row ? std::min(m, width - 1) : -1;
    if (additive) {
      FillRow<true>(row, last, srcR, srcG, srcB, pR, pG, pB, fR, fG, fB);
    } else {
      FillRow<false>(row, last, srcR, srcG, srcB, pR, pG, pB, fR, fG, fB);
    }
    if (row) pad.Changed();
  });
}

}  // namespace nb
