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
  // What the pad shows in its current persistence mode; outside its picture reads -1.
  const Surface& pad = s.Picture4;
  const uint32_t* shown = pad.Displayed();
  const int width = pad.Width(), height = pad.Height();
  for (int y = 0; y <= lastY; ++y) {
    PaintCell* __restrict paint = st.Paint.Row(y);
    const uint32_t* row = y < height ? shown + static_cast<size_t>(y) * width : nullptr;
    const int lastShown = row ? std::min(lastX, width - 1) : -1;
    for (int x = 0; x <= lastShown; ++x) {
      const uint32_t v = row[x];
      paint[x] = {static_cast<double>(v & 255), static_cast<double>(v >> 8 & 255),
                  static_cast<double>(v >> 16)};
    }
    for (int x = lastShown + 1; x <= lastX; ++x) paint[x] = {0, 0, 0};  // outside reads black
    if (progressWidth > 0) s.ShowRowProgress(y, progressWidth);
  }
  // The colour of the last cell read stays behind, -1 outside the picture.
  if (lastX >= 0 && lastY >= 0) {
    st.PixelColor = lastY < height && lastX < width
                        ? int64_t{shown[static_cast<size_t>(lastY) * width + lastX]}
                        : -1;
  }
  st.TempG = Floor(static_cast<double>(st.PixelColor) / 256);
}

void ReplotArea(Session& s, int m, double progressWidth) {
  const WorkState& st = s.st;
  const int lastX = LastColumn(m);
  const int lastY = LastRow(s, m);
  Surface& pad = s.Picture4;
  const int width = pad.Width(), height = pad.Height();
  for (int y = 0; y <= lastY; ++y) {
    if (y < height) {
      uint32_t* row = pad.DrawTarget() + static_cast<size_t>(y) * width;
      const PaintCell* paint = st.Paint.Row(y);
      for (int x = 0; x <= std::min(lastX, width - 1); ++x) {
        row[x] = RGB(paint[x].r, paint[x].g, paint[x].b);
      }
    }
    if (progressWidth > 0) s.ShowRowProgress(y, progressWidth);
  }
}

}  // namespace nb
