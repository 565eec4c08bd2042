/*
 * Blends the source photo with the captured paint grid onto the sketch pad at a level the user
 * sets. Command5Click captures the pad into the paint grid only while CanvasCaptured is false,
 * which a saturation pass resets. It then shows the HScroll5 value in Text37, reads the level back
 * from that text, and passes the pad's area and row progress to BlendArea.
 */
#include "adjust/blend.h"

#include <algorithm>

#include "adjust/capture.h"

namespace nb {

void BlendArea(SourceView src, const PaintGrid& paint, const BlendSettings& blend, Area area,
               Surface& pad, const RowProgress& progress) {
  const double level = blend.level;
  // The weights sum to 10, so level 10 gives the source alone and 0 the paint alone; level 7 with
  // source 200 and paint 100 gives floor((1400 + 300) / 10) = 170.
  const double paintWeight = 10 - level;
  const int lastX = std::min(area.lastX, src.r.Width() - 1);
  const int lastY = std::min(area.lastY, src.r.Height() - 1);
  uint32_t* const pixels = pad.RowsTarget(lastY);
  const int width = pad.Width(), height = pad.Height();
  progress.ForRows(1, lastY, [&](int y) {
    if (!pixels || y >= height) return;
    const int32_t* sr = src.r.Row(y);
    const int32_t* sg = src.g.Row(y);
    const int32_t* sb = src.b.Row(y);
    const uint32_t* cells = paint.Row(y);
    uint32_t* row = pixels + static_cast<size_t>(y) * width;
    for (int x = 1; x <= std::min(lastX, width - 1); ++x) {
      const PaintCell c = paint.Decode(cells[x]);
      const double r = Floor((level * sr[x] + paintWeight * c.r) / 10);
      const double g = Floor((level * sg[x] + paintWeight * c.g) / 10);
      const double b = Floor((level * sb[x] + paintWeight * c.b) / 10);
      row[x] = RGB(r, g, b);
    }
    pad.Changed();
  });
}

Outcome Command5Click(Session& s) {
  if (std::optional<Outcome> refused = s.NoSource()) return *refused;
  WorkState& st = s.st;
  // One capture serves every level the user tries, so each starts from the same painting.
  if (!st.CanvasCaptured) {
    CaptureSketchPad(s);
    st.CanvasCaptured = true;
  }
  ControlPanel& p = s.panel;
  p.Text37.SetText(TextOf(p.HScroll5.Value()));
  const BlendSettings blend{ValueOf(p.Text37.Text())};
  BlendArea(st.Source(), st.Paint, blend, s.PadArea(), s.Picture4, s.PadRows());
  s.Beep();
  return {};
}

}  // namespace nb
