#include "surface/fill_base.h"

namespace nb {

double BaseValue(bool additive, double source, double percent, double factor) {
  if (!additive) return factor * source;
  const double v = source - 250 + percent / 2;
  return v < 0 ? 0 : v;
}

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
    for (int x = 0; x <= m; ++x) {
      const double r = BaseValue(additive, srcR[x], pR, fR);
      const double g = BaseValue(additive, srcG[x], pG, fG);
      const double b = BaseValue(additive, srcB[x], pB, fB);
      if (additive) st.TempR = r;
      s.Picture4.PSetAt(x, y, RGB(r, g, b));
    }
    s.ShowRowProgress(y, progressWidth);
  }
}

}  // namespace nb
