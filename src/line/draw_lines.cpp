#include "line/draw_lines.h"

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
}  // namespace

void DrawLines(Session& s, int m, double factorR, double factorG, double factorB, bool plot,
               double progressWidth) {
  WorkState& st = s.st;
  const int lastY = LastOf(s.Aspect() * m);
  for (int y = 0; y <= lastY; ++y) {
    // The grids never overlap; saying so lets the colour loops run in vector registers.
    const int32_t* __restrict srcR = st.SrcR.Row(y);
    const int32_t* __restrict srcG = st.SrcG.Row(y);
    const int32_t* __restrict srcB = st.SrcB.Row(y);
    const uint8_t* mask = st.LineMask.Row(y);
    uint8_t* __restrict lineR = st.LineR.Row(y);
    uint8_t* __restrict lineG = st.LineG.Row(y);
    uint8_t* __restrict lineB = st.LineB.Row(y);
    for (int x = 0; x <= m; ++x) lineR[x] = LineColour(factorR, srcR[x]);
    for (int x = 0; x <= m; ++x) lineG[x] = LineColour(factorG, srcG[x]);
    for (int x = 0; x <= m; ++x) lineB[x] = LineColour(factorB, srcB[x]);
    for (int x = 0; plot && x <= m; ++x) {
      // Near-white lines are left out so the pad shows through.
      if (mask[x] == 1 && lineR[x] < 250 && lineG[x] < 250 && lineB[x] < 250) {
        s.Picture4.PSetAt(x, y, RGB(lineR[x], lineG[x], lineB[x]));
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
