#include "adjust/capture.h"

#include <algorithm>

namespace nb {

namespace {

// The area kept inside the grid whatever the caller passes.
Area Inside(const WorkGrid<PaintCell>& grid, Area area) {
  return {std::min(area.lastX, grid.Width() - 1), std::min(area.lastY, grid.Height() - 1)};
}

}  // namespace

std::optional<int64_t> CaptureArea(const Surface& pad, Area area, WorkGrid<PaintCell>& paint,
                                   const RowProgress& progress) {
  const auto [lastX, lastY] = Inside(paint, area);
  // What the pad shows in its current persistence mode; outside its picture reads -1.
  const uint32_t* shown = pad.Displayed();
  const int width = pad.Width(), height = pad.Height();
  for (int y = 0; y <= lastY; ++y) {
    PaintCell* __restrict cells = paint.Row(y);
    const uint32_t* row = y < height ? shown + static_cast<size_t>(y) * width : nullptr;
    const int lastShown = row ? std::min(lastX, width - 1) : -1;
    for (int x = 0; x <= lastShown; ++x) {
      const uint32_t v = row[x];
      cells[x] = {static_cast<double>(v & 255), static_cast<double>(v >> 8 & 255),
                  static_cast<double>(v >> 16)};
    }
    for (int x = lastShown + 1; x <= lastX; ++x) cells[x] = {0, 0, 0};  // outside reads black
    progress.AfterRow(y);
  }
  if (lastX < 0 || lastY < 0) return std::nullopt;
  return lastY < height && lastX < width
             ? int64_t{shown[static_cast<size_t>(lastY) * width + lastX]}
             : int64_t{-1};
}

void RecordCapture(WorkState& st, std::optional<int64_t> lastColor) {
  if (lastColor) st.PixelColor = *lastColor;
  st.TempG = Floor(static_cast<double>(st.PixelColor) / 256);
}

void CaptureSketchPad(Session& s) {
  RecordCapture(s.st, CaptureArea(s.Picture4, AreaOf(s.Aspect(), 511), s.st.Paint, s.Rows(516)));
}

void ReplotArea(const WorkGrid<PaintCell>& paint, Area area, Surface& pad,
                const RowProgress& progress) {
  const auto [lastX, lastY] = Inside(paint, area);
  const int width = pad.Width(), height = pad.Height();
  for (int y = 0; y <= lastY; ++y) {
    if (y < height) {
      uint32_t* row = pad.DrawTarget() + static_cast<size_t>(y) * width;
      const PaintCell* cells = paint.Row(y);
      for (int x = 0; x <= std::min(lastX, width - 1); ++x) {
        row[x] = RGB(cells[x].r, cells[x].g, cells[x].b);
      }
    }
    progress.AfterRow(y);
  }
}

}  // namespace nb
