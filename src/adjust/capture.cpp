#include "adjust/capture.h"

#include <algorithm>

namespace nb {

namespace {

// The last column and row of an area, kept inside the grids whatever the caller passes.
int LastColumn(int m) { return std::min(m, WorkGrid<double>::kWidth - 1); }
int LastRow(const Session& s, int m) {
  return std::min(LastOf(s.Aspect() * m), WorkGrid<double>::kHeight - 1);
}

}  // namespace

void CaptureArea(Session& s, int m, double progressWidth) {
  WorkState& st = s.st;
  const int lastX = LastColumn(m);
  const int lastY = LastRow(s, m);
  for (int y = 0; y <= lastY; ++y) {
    PaintCell* paint = st.Paint.Row(y);
    for (int x = 0; x <= lastX; ++x) {
      // PointAt reads whatever the pad shows in its current persistence mode.
      st.PixelColor = s.Picture4.PointAt(x, y);
      st.TempG = Floor(static_cast<double>(st.PixelColor) / 256);
      const Channels c = SplitColor(st.PixelColor);
      paint[x] = {static_cast<double>(c.r), static_cast<double>(c.g), static_cast<double>(c.b)};
    }
    if (progressWidth > 0) s.ShowRowProgress(y, progressWidth);
  }
}

void ReplotArea(Session& s, int m, double progressWidth) {
  const WorkState& st = s.st;
  const int lastX = LastColumn(m);
  const int lastY = LastRow(s, m);
  for (int y = 0; y <= lastY; ++y) {
    const PaintCell* paint = st.Paint.Row(y);
    for (int x = 0; x <= lastX; ++x) {
      s.Picture4.PSetAt(x, y, RGB(paint[x].r, paint[x].g, paint[x].b));
    }
    if (progressWidth > 0) s.ShowRowProgress(y, progressWidth);
  }
}

}  // namespace nb
