#include "adjust/saturation.h"

#include <algorithm>

namespace nb {

namespace {

// The source grids hold int32 and a factor typed into Text1 may be huge: results stop at
// +-2^30 so no product ever overflows a grid cell.
constexpr int64_t kLimit = int64_t{1} << 30;

int32_t Scaled(int32_t v, double k) {
  return static_cast<int32_t>(ToWhole(Floor(v * k), -kLimit, kLimit));
}

// Inlined in the pass's loops: a call a pixel cost more than the keeping of its old values.
[[gnu::always_inline]] inline void Saturate(int32_t& r, int32_t& g, int32_t& b, double factor) {
  const double up = 1 + factor;
  const double down = 1 - factor;
  // Three separate tests, each on the values the previous one left.
  if (r > g && r > b) {
    r = Scaled(r, up);
    g = Scaled(g, down);
    b = Scaled(b, down);
  }
  if (g > b && g > r) {
    g = Scaled(g, up);
    r = Scaled(r, down);
    b = Scaled(b, down);
  }
  if (b > g && b > r) {
    b = Scaled(b, up);
    g = Scaled(g, down);
    r = Scaled(r, down);
  }
}

}  // namespace

void SaturatePixel(int32_t& r, int32_t& g, int32_t& b, double factor) { Saturate(r, g, b, factor); }

namespace {

// One row, its old values stored as the loop reads them: from column `end` to `kept` they
// stay as they are.
template <class T>
void SaturateKeeping(int32_t* r, int32_t* g, int32_t* b, int end, int kept, T* const old[3],
                     double factor) {
  // Through locals: a byte stored could be any of these for the compiler, which would then
  // load them all again.
  T* const oldR = old[0];
  T* const oldG = old[1];
  T* const oldB = old[2];
  int x = 0;
  for (; x < kept; ++x) {
    int32_t vr = r[x], vg = g[x], vb = b[x];
    oldR[x] = static_cast<T>(vr);
    oldG[x] = static_cast<T>(vg);
    oldB[x] = static_cast<T>(vb);
    if (x < end) {
      Saturate(vr, vg, vb, factor);
      r[x] = vr;
      g[x] = vg;
      b[x] = vb;
    }
  }
}

}  // namespace

void AdjustSaturation(const SaturationSettings& saturation, Area area, SourceGrids src,
                      const RowProgress& progress, SourceRowKeeper* keeper) {
  const double factor = saturation.factor;
  const int lastX = std::min(area.lastX, src.r.Width() - 1);
  const int lastY = std::min(area.lastY, src.r.Height() - 1);
  progress.ForRows(0, lastY, [&](int y) {
    int32_t* r = src.r.Row(y);
    int32_t* g = src.g.Row(y);
    int32_t* b = src.b.Row(y);
    int x = 0;
    if (keeper != nullptr && y < keeper->Height()) {
      // The old values are kept in the pass's own loop: a copy before the pass or beside it
      // stalls on memory that the pass reads anyway.
      const int kept = keeper->Width();
      x = std::min(lastX + 1, kept);
      const SourceRowKeeper::Row row = keeper->Take(y, r, g, b);
      if (row.bytes[0] != nullptr) {
        SaturateKeeping(r, g, b, x, kept, row.bytes, factor);
      } else {
        SaturateKeeping(r, g, b, x, kept, row.wide, factor);
      }
    }
    for (; x <= lastX; ++x) Saturate(r[x], g[x], b[x], factor);
  });
}

Outcome Command8Click(Session& s) {
  if (std::optional<Outcome> refused = s.NoSource()) return *refused;
  ControlPanel& p = s.panel;
  p.Text1.SetText(TextOf(p.HScroll6.Value()));
  const SaturationSettings saturation{ValueOf(p.Text1.Text()) / 100};
  AdjustSaturation(saturation, s.PadArea(), s.st.Source(), s.PadRows(), s.keepSource);
  s.st.CanvasCaptured = false;  // the next blend must read the pad again
  s.Beep();
  return {};
}

}  // namespace nb
