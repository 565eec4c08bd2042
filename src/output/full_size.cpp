#include "output/full_size.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "adjust/blend.h"
#include "adjust/capture.h"
#include "adjust/saturation.h"
#include "line/draw_lines.h"
#include "line/enlarge_lines.h"
#include "line/line_drawing.h"
#include "line/line_mask.h"
#include "line/sample_source.h"
#include "output/save.h"
#include "surface/fill_base.h"
#include "surface/paint_strokes.h"
#include "surface/surface_painting.h"

namespace nb {

namespace {
// The areas and divisors of a render of painted width w: the render covers columns 0..w - 1,
// the sampling columns 0..w + 4; the pad is w + 4 pixels wide.
struct Render {
  explicit Render(int w) : width(w), last(w - 1), sampled(w + 4) {}
  int width, last, sampled;
};

void ReadSurfaceFactors(Session& s) {
  s.st.SurfaceFactorR = ValueOf(s.panel.Text27.Text()) / 100;
  s.st.SurfaceFactorG = ValueOf(s.panel.Text28.Text()) / 100;
  s.st.SurfaceFactorB = ValueOf(s.panel.Text29.Text()) / 100;
}

// The pad at render size, persistent, and scrollable over the whole render.
void ShowRenderPad(Session& s, const Render& r) {
  ControlPanel& p = s.panel;
  const double aspect = s.Aspect();
  s.Picture4.Resize(r.sampled, static_cast<float>(aspect * r.sampled));
  s.PersistSketchPad();
  s.Picture4.Cls();
  // A pad that fits the viewport has nothing to scroll.
  const int hidden = std::max(0, r.width - kVisiblePadColumns);
  p.HScroll17.SetMax(hidden);
  p.HScroll17.SetLargeChange(static_cast<int>(RoundHalfEven(p.HScroll17.Max() / 5.0)));
  if (s.photoShape) {
    s.ShowPadRows();
  } else {
    p.VScroll2.SetMax(static_cast<int>(RoundHalfEven(aspect * hidden)));
    p.VScroll2.SetLargeChange(static_cast<int>(RoundHalfEven(p.VScroll2.Max() / 5.0)));
  }
}

// The level lines of the render, found at its own scale.
void MarkRenderLevels(Session& s, const LineSettings& line, Area render, const Render& r) {
  WorkState& st = s.st;
  st.LineMask.Fill(render, 0);
  st.LevelMap.Fill(render, 0);
  BuildLevelMap(st.Source(), line.type, line.high, line.mid, line.low, render, st.LevelMap,
                s.Picture4, s.Rows(r.last));
  s.Picture4.Cls();
  MarkLevelChanges(st.LevelMap, render, st.LineMask, s.Rows(r.last));
}

// The level lines of the pad brush: found as the pad finds them, at its scale, from a sampling
// at its width saturated as the render's; each of their cells then covers its block of the
// render. Its contours below are enlarged the same way.
void MarkPadLevels(Session& s, const LineSettings& line, PadScaleGrids& pad, Area render,
                   const Render& r) {
  WorkState& st = s.st;
  const Area area = AreaOf(s.Aspect(), kPadLastColumn);
  BuildLevelMap(pad.Source(), line.type, line.high, line.mid, line.low, area, pad.levels,
                s.Picture4, s.Rows(0));
  s.Picture4.Cls();
  MarkLevelChanges(pad.levels, area, pad.mask, s.Rows(0));
  EnlargeGrid(pad.levels, kPadPaintedWidth, r.width, render, st.LevelMap, s.Rows(r.last));
  EnlargeGrid(pad.mask, kPadPaintedWidth, r.width, render, st.LineMask, s.Rows(r.last));
}

void MarkPadContours(Session& s, double density, PadScaleGrids& pad, Area render, const Render& r) {
  MarkContours(pad.Source(), density, AreaOf(s.Aspect(), kPadLastColumn), pad.mask, s.Rows(0));
  EnlargeGrid(pad.mask, kPadPaintedWidth, r.width, render, s.st.LineMask, s.Rows(r.last));
}

// Each block of the pad brush's lines in one colour, as the pad's line pixel is: the render's
// sampling at the block's centre, where a stroke drawn on it would read its colour. Read at each
// pixel instead, the photo's finer detail inside the blocks averages away the lines' grain.
ColourPlaces BlockCentres(const Render& r, Area render) {
  const StrokeScale scale(kPadPaintedWidth, r.width);
  const auto centre = [&](int at) {
    return scale.Centre(static_cast<int>(int64_t{at} * kPadPaintedWidth / r.width));
  };
  ColourPlaces places;
  for (int x = 0; x <= render.lastX; ++x) places.columns.push_back(centre(x));
  // The last rows' block may end below the render.
  for (int y = 0; y <= render.lastY; ++y) places.rows.push_back(std::min(centre(y), render.lastY));
  return places;
}

std::unique_ptr<PadScaleGrids> SamplePadScale(Session& s, const SaturationSettings& saturation) {
  WorkState& st = s.st;
  auto pad = std::make_unique<PadScaleGrids>(s.Aspect());
  SampleSource(s.Picture1, st.ImageWidth, st.ImageHeight, s.Aspect(), kPadWidth, pad->Source(),
               nullptr, nullptr, s.Rows(0));
  if (saturation.factor != 0) {
    AdjustSaturation(saturation, AreaOf(s.Aspect(), kPadLastColumn), pad->Source(), s.Rows(0));
  }
  return pad;
}

// The painting read back from the pad and plotted again into the image that is saved.
void CaptureAndReplot(Session& s, Area render, const Render& r) {
  WorkState& st = s.st;
  CaptureArea(s.Picture4, render, st.Paint, s.Rows(r.last));
  s.PersistSketchPad();
  ReplotArea(st.Paint, render, s.Picture4, s.Rows(r.last));
}

// The photo blended in at the level of its slider, over the sampling area.
void BlendRender(Session& s, Area sampled, const Render& r) {
  WorkState& st = s.st;
  ControlPanel& p = s.panel;
  CaptureArea(s.Picture4, sampled, st.Paint, s.Rows(r.sampled));
  p.Text37.SetText(TextOf(p.HScroll5.Value()));
  const BlendSettings blend{ValueOf(p.Text37.Text())};
  BlendArea(st.Source(), st.Paint, blend, sampled, s.Picture4, s.Rows(r.sampled));
}

// The grids hold the full-size render whether or not the file could be written, so the
// sketch-pad commands must ask for a new line drawing either way.
void FinishRender(WorkState& st) {
  st.FullSizeSaved = true;
  st.SourceLoaded = false;
  st.FullSizeDone = true;
}

// A render whose grids are large enough, from the pad's resize to the file.
Outcome RenderAndSave(Session& s, const Render& r) {
  WorkState& st = s.st;
  ControlPanel& p = s.panel;
  const double aspect = s.Aspect();
  const Area render = AreaOf(aspect, r.last);
  const Area sampled = AreaOf(aspect, r.sampled);
  const bool padBrush = s.brush == Brush::kPad;
  ShowRenderPad(s, r);
  st.LineMask.Fill(render, 0);
  // The pad brush samples the photo where the pad does, s times as finely, so that the pad's
  // lines and strokes take the colours of their own places in the photo.
  const double span = padBrush ? static_cast<double>(kPadWidth) * r.width / kPadPaintedWidth : 0;
  SampleSource(s.Picture1, st.ImageWidth, st.ImageHeight, aspect, r.sampled, st.Source(), nullptr,
               nullptr, s.Rows(r.sampled), span);

  const SaturationSettings saturation{ValueOf(p.Text1.Text()) / 100};
  if (saturation.factor != 0) {
    AdjustSaturation(saturation, render, st.Source(), s.Rows(r.last));
  }

  // Nothing below changes a line or surface box before the strokes.
  ReadSurfaceFactors(s);
  const LineSettings line = ReadLineSettings(p);
  const SurfaceSettings surface = ReadSurfaceSettings(p, st);

  std::unique_ptr<PadScaleGrids> pad;
  if (padBrush && (line.high > 0 || line.type != LineType::kNone)) {
    pad = SamplePadScale(s, saturation);
  }

  if (line.high > 0) {
    if (pad) {
      MarkPadLevels(s, line, *pad, render, r);
    } else {
      MarkRenderLevels(s, line, render, r);
    }
  }

  FillBase(st.Source(), surface, render, s.Picture4, s.Rows(r.sampled));

  if (line.type != LineType::kNone) {
    st.ContourDensity = line.density;
    if (pad) {
      MarkPadContours(s, st.ContourDensity, *pad, render, r);
    } else {
      MarkContours(st.Source(), st.ContourDensity, render, st.LineMask, s.Rows(r.last));
    }
    const std::optional<ColourPlaces> places =
        pad ? std::optional(BlockCentres(r, render)) : std::nullopt;
    DrawLines(st.Source(), st.LineMask, line.factor, render, st.LineColours(), &s.Picture4,
              s.Rows(r.last), places ? &*places : nullptr);
  }

  s.Randomize();
  PaintSessionStrokes(s, surface, StrokeRules::SurfaceType, StrokeScaleOf(r.width, s.brush),
                      StrokesFor(r.width, s.brush));

  if (ValueOf(p.Text37.Text()) != 0) {
    BlendRender(s, sampled, r);
    CaptureAndReplot(s, render, r);
  }
  CaptureAndReplot(s, render, r);

  // Finished before the file is written, so that a save made again later is SaveRender alone.
  FinishRender(st);
  return SaveRender(s);
}

}  // namespace

int StrokesFor(int width, Brush brush) {
  if (brush == Brush::kPad) return kPadStrokes;
  const double scale = static_cast<double>(width) / kPadPaintedWidth;
  return static_cast<int>(RoundHalfEven(kPadStrokes * scale * scale));
}

StrokeScale StrokeScaleOf(int width, Brush brush) {
  return brush == Brush::kPad ? StrokeScale(kPadPaintedWidth, width) : StrokeScale(width);
}

GridSize RenderGridSize(int width, double aspect, Brush brush) {
  return GridSizeFor(width, aspect, StrokeScaleOf(width, brush).Reach());
}

int RenderRows(int width, double aspect) {
  // As the pad sizes itself: a single-precision height, any fraction a whole pixel.
  return static_cast<int>(std::ceil(static_cast<float>(aspect * (width + 4))));
}

uint64_t RenderMemory(int width, double aspect, Brush brush) {
  const GridSize grids = RenderGridSize(width, aspect, brush);
  const uint64_t cells = static_cast<uint64_t>(grids.width) * grids.height;
  const uint64_t pad = static_cast<uint64_t>(width + 4) * (Floor(aspect * (width + 4)) + 1);
  // The pad brush's sampling at the pad's scale: far below what its fewer colours save.
  const uint64_t padScale = brush == Brush::kPad
                                ? sizeof(PadScaleGrids) + 3 * WorkGrid<int32_t>::kArenaBytes +
                                      3 * WorkGrid<uint8_t>::kArenaBytes
                                : 0;
  return cells * WorkState::kCellBytes + pad * sizeof(uint32_t) + padScale +
         (static_cast<uint64_t>(StrokesAtShape(StrokesFor(width, brush), aspect)) + 1) *
             sizeof(PaintCell);
}

Outcome SaveRender(Session& s) {
  Outcome saved = SavePadImage(s, kFullPrefix);
  if (saved.Ok()) s.Beep();
  return saved;
}

int RenderWidthOf(int requested) { return std::clamp(requested, kMinRenderWidth, kMaxRenderWidth); }

Outcome Command9Click(Session& s) {
  // A sampled picture, or a full-size save already made for it.
  if (std::optional<Outcome> refused = s.NoPicture()) return *refused;
  WorkState& st = s.st;
  if (!st.SourceLoaded && !st.FullSizeDone) return s.Refuse(kLoadWithLines);
  const Render r(RenderWidthOf(s.renderWidth));
  const double aspect = s.Aspect();
  if (RenderRows(r.width, aspect) > kMaxPaintedRows) {
    return s.Refuse(std::string(kTooSlender) + "\n" + st.FileName + "\n" +
                    SizeText(st.ImageWidth, st.ImageHeight) + ", width " + std::to_string(r.width));
  }
  // Before anything changes: a render too large for the memory leaves the session as it was.
  const GridSize grids = RenderGridSize(r.width, aspect, s.brush);
  st.GrowGrids(grids.width, grids.height, s.Workers());
  try {
    return RenderAndSave(s, r);
  } catch (const Stopped&) {
    // Stopped anywhere: the grids no longer hold the sketch-pad sampling.
    FinishRender(st);
    throw;
  }
}

}  // namespace nb
