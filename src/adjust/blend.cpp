#include "adjust/blend.h"

#include <algorithm>

#include "adjust/capture.h"

namespace nb {

void BlendArea(Session& s, double level, int m, double progressWidth) {
  const WorkState& st = s.st;
  const double paintWeight = 10 - level;
  const int lastX = std::min(m, WorkGrid<double>::kWidth - 1);
  const int lastY = std::min(LastOf(s.Aspect() * m), WorkGrid<double>::kHeight - 1);
  // Row 0 and column 0 keep what the pad showed.
  for (int y = 1; y <= lastY; ++y) {
    const int32_t* sr = st.SrcR.Row(y);
    const int32_t* sg = st.SrcG.Row(y);
    const int32_t* sb = st.SrcB.Row(y);
    const PaintCell* paint = st.Paint.Row(y);
    for (int x = 1; x <= lastX; ++x) {
      const double r = Floor((level * sr[x] + paintWeight * paint[x].r) / 10);
      const double g = Floor((level * sg[x] + paintWeight * paint[x].g) / 10);
      const double b = Floor((level * sb[x] + paintWeight * paint[x].b) / 10);
      s.Picture4.PSetAt(x, y, RGB(r, g, b));
    }
    if (progressWidth > 0) s.ShowRowProgress(y, progressWidth);
  }
}

void Command5Click(Session& s) {
  if (!s.SourceReady()) return;
  WorkState& st = s.st;
  // One capture serves every level the user tries, so each starts from the same painting.
  if (st.CanvasCaptured != 1) {
    CaptureSketchPad(s);
    st.CanvasCaptured = 1;
  }
  ControlPanel& p = s.panel;
  p.Text37.SetText(TextOf(p.HScroll5.Value()));
  const double level = ValueOf(p.Text37.Text());
  BlendArea(s, level, 511, 516);
  s.Beep();
}

}  // namespace nb
