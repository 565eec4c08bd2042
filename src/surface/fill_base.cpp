#include "surface/fill_base.h"

#include <algorithm>

namespace nb {

double BaseValue(bool additive, double source, double percent, double factor) {
  if (!additive) return factor * source;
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

void FillBase(Session& s, int m, double progressWidth) {
  WorkState& st = s.st;
  const bool additive = s.panel.Combo1.Text() == "加減";
  const double pR = ValueOf(s.panel.Text27.Text());
  const double pG = ValueOf(s.panel.Text28.Text());
  const double pB = ValueOf(s.panel.Text29.Text());
  const double fR = st.SurfaceFactorR, fG = st.SurfaceFactorG, fB = st.SurfaceFactorB;
  const int lastRow = LastOf(s.Aspect() * m);
  for (int y = 0; y <= lastRow; ++y) {
    const int32_t* srcR = st.SrcR.Row(y);
    const int32_t* srcG = st.SrcG.Row(y);
    const int32_t* srcB = st.SrcB.Row(y);
    uint32_t* row = s.Picture4.RowTarget(y);
    const int last = row ? std::min(m, s.Picture4.Width() - 1) : -1;
    if (additive) {
      FillRow<true>(row, last, srcR, srcG, srcB, pR, pG, pB, fR, fG, fB);
    } else {
      FillRow<false>(row, last, srcR, srcG, srcB, pR, pG, pB, fR, fG, fB);
    }
    // Set at every cell, so the row's last one stands.
    if (additive && m >= 0) st.TempR = BaseValue(additive, srcR[m], pR, fR);
    s.ShowRowProgress(y, progressWidth);
  }
}

}  // namespace nb
