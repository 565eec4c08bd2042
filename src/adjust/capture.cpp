#include "adjust/capture.h"

#include <algorithm>

namespace nb {

namespace {

// The area kept inside the grid whatever the caller passes.
Area Inside(const PaintGrid& grid, Area area) {
  return {std::min(area.lastX, grid.Width() - 1), std::min(area.lastY, grid.Height() - 1)};
}

}  // namespace

void CaptureArea(const Surface& pad, Area area, PaintGrid& paint, const RowProgress& progress) {
  const auto [lastX, lastY] = Inside(paint, area);
  // What the pad shows in its current persistence mode; outside its picture reads -1.
  const uint32_t* shown = pad.Displayed();
  const int width = pad.Width(), height = pad.Height();
  for (int y = 0; y <= lastY; ++y) {
    uint32_t* cells = paint.Row(y);
    const uint32_t* row = y < height ? shown + static_cast<size_t>(y) * width : nullptr;
    const int lastShown = row ? std::min(lastX, width - 1) : -1;
    for (int x = 0; x <= lastShown; ++x) {
      const uint32_t v = row[x];
      if (v >> 24 == 0) {
        cells[x] = v;  // a colour value is its own code
      } else {
        paint.Set(x, y,
                  {static_cast<double>(v & 255), static_cast<double>(v >> 8 & 255),
                   static_cast<double>(v >> 16)});
      }
    }
    for (int x = lastShown + 1; x <= lastX; ++x) cells[x] = PaintGrid::Direct(0, 0, 0);  // black
    progress.AfterRow(y);
  }
}

void CaptureSketchPad(Session& s) { CaptureArea(s.Picture4, s.PadArea(), s.st.Paint, s.PadRows()); }

void ReplotArea(const PaintGrid& paint, Area area, Surface& pad, const RowProgress& progress) {
  // Plain names: a lambda may not capture a structured binding in every compiler.
  const Area inside = Inside(paint, area);
  const int lastX = inside.lastX, lastY = inside.lastY;
  const int width = pad.Width(), height = pad.Height();
  uint32_t* const pixels = lastY >= 0 && height > 0 ? pad.DrawTarget() : nullptr;
  progress.ForRows(0, lastY, [&](int y) {
    if (!pixels || y >= height) return;
    uint32_t* row = pixels + static_cast<size_t>(y) * width;
    const uint32_t* cells = paint.Row(y);
    for (int x = 0; x <= std::min(lastX, width - 1); ++x) {
      const PaintCell c = paint.Decode(cells[x]);
      row[x] = RGB(c.r, c.g, c.b);
    }
    pad.Changed();
  });
}

}  // namespace nb
