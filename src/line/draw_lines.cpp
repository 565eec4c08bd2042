#include "line/draw_lines.h"

namespace nb {

namespace {
// floor(factor x source), limited to what a line colour can hold.
inline uint8_t LineColour(double factor, int32_t source) {
  const double v = Floor(factor * source);
  if (v > 255) return 255;
  if (!(v >= 0)) return 0;  // also NaN
  return static_cast<uint8_t>(v);
}
}  // namespace

void DrawLines(Session& s, int m, double factorR, double factorG, double factorB, bool plot,
               double progressWidth) {
  WorkState& st = s.st;
  const int lastY = LastOf(s.Aspect() * m);
  for (int y = 0; y <= lastY; ++y) {
    const int32_t* srcR = st.SrcR.Row(y);
    const int32_t* srcG = st.SrcG.Row(y);
    const int32_t* srcB = st.SrcB.Row(y);
    const uint8_t* mask = st.LineMask.Row(y);
    uint8_t* lineR = st.LineR.Row(y);
    uint8_t* lineG = st.LineG.Row(y);
    uint8_t* lineB = st.LineB.Row(y);
    for (int x = 0; x <= m; ++x) {
      const uint8_t r = lineR[x] = LineColour(factorR, srcR[x]);
      const uint8_t g = lineG[x] = LineColour(factorG, srcG[x]);
      const uint8_t b = lineB[x] = LineColour(factorB, srcB[x]);
      // Near-white lines are left out so the pad shows through.
      if (plot && mask[x] == 1 && r < 250 && g < 250 && b < 250) {
        s.Picture4.PSetAt(x, y, RGB(r, g, b));
      }
    }
    if (progressWidth > 0) {
      s.ShowRowProgress(y, progressWidth);
    } else {
      s.Tick();
    }
  }
}

}  // namespace nb
