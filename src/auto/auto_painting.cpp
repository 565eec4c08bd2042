#include "auto/auto_painting.h"

#include <algorithm>
#include <limits>

#include "core/shape.h"
#include "line/line_drawing.h"
#include "line/line_mask.h"
#include "line/sample_source.h"
#include "surface/surface_painting.h"

namespace nb {

AutoFactors DeriveAutoFactors(double avgGray) {
  // Very bright photos would give factors outside the sliders' ranges (and a zero divisor for
  // the white level); limiting them keeps what the sliders show equal to what is painted.
  AutoFactors f;
  f.surface = std::clamp(5 - avgGray / 51, 0.0, 10.0);
  f.whiteLevel = f.surface > 0 ? 25500 / f.surface : std::numeric_limits<double>::infinity();
  f.line = std::clamp(2.5 - avgGray / 95, 0.0, 5.0);
  return f;
}

double AutoContourDensity(double contourCount) {
  return std::clamp(Floor(85 - 0.862 * contourCount / 10000), 0.0, 85.0);
}

namespace {

// The contour density whose count of contours the automatic mode's density is derived from.
constexpr double kCountingDensity = 70;

// Multiplicative fill with one factor, white above the white level.
void AutoBaseFill(SourceView src, const AutoFactors& f, Area area, Surface& pad,
                  const RowProgress& progress) {
  for (int y = 0; y <= area.lastY; ++y) {
    const int32_t* r = src.r.Row(y);
    const int32_t* g = src.g.Row(y);
    const int32_t* b = src.b.Row(y);
    const uint8_t* gray = src.gray.Row(y);
    for (int x = 0; x <= area.lastX; ++x) {
      const uint32_t c = gray[x] > f.whiteLevel
                             ? RGB(255, 255, 255)
                             : RGB(f.surface * r[x], f.surface * g[x], f.surface * b[x]);
      pad.PSetAt(x, y, c);
    }
    progress.AfterRow(y);
  }
}

// Lines in the products of one factor, neither floored nor kept.
void AutoLinePlot(SourceView src, const WorkGrid<uint8_t>& lines, double factor, Area area,
                  Surface& pad, const RowProgress& progress) {
  for (int y = 0; y <= area.lastY; ++y) {
    const uint8_t* mask = lines.Row(y);
    for (int x = 0; x <= area.lastX; ++x) {
      if (mask[x] != 1) continue;
      const double r = factor * src.r(x, y), g = factor * src.g(x, y), b = factor * src.b(x, y);
      if (r < 250 && g < 250 && b < 250) pad.PSetAt(x, y, RGB(r, g, b));
    }
    progress.AfterRow(y);
  }
}

// The pad sized afresh for the photo with the progress at its start. Both scroll bars go back
// to 0 between the resize and the rows shown: with the photo's shape VScroll2 then reaches the
// pad's rows again.
void PreparePad(Session& s) {
  WorkState& st = s.st;
  ControlPanel& p = s.panel;
  s.ClearSketchPad();
  st.ImageWidth = static_cast<float>(s.Picture1.Width());
  st.ImageHeight = static_cast<float>(s.Picture1.Height());
  s.ResizeSketchPad();
  s.RestartProgress();
  p.Text12.SetText(TextOf(p.HScroll8.Value()));
  p.Text13.SetText(TextOf(p.HScroll9.Value()));
  p.Text14.SetText(TextOf(p.HScroll10.Value()));
  p.HScroll17.SetMax(0);
  p.VScroll2.SetMax(0);
  s.ShowPadRows();
}

// The photo sampled at pad size with the sums of its channels, always afresh.
void SampleWithSums(Session& s) {
  WorkState& st = s.st;
  st.SumR = st.SumG = st.SumB = st.SumGray = 0;
  SampleSums sums;
  try {
    SampleSource(s.Picture1, st.ImageWidth, st.ImageHeight, s.Aspect(), kPadWidth, st.Source(),
                 &sums, &s.Picture4, s.Rows(0));
    RecordSums(st, sums);
  } catch (const Stopped&) {
    st.SourceLoaded = false;  // the grids hold part of a sampling
    throw;
  }
}

void ShowSurfaceFactor(ControlPanel& p, const AutoFactors& f) {
  for (TextBox* b : {&p.Text27, &p.Text28, &p.Text29}) b->SetText(TextOf(100 * f.surface));
  for (Slider* sl : {&p.HScroll11, &p.HScroll12, &p.HScroll13}) sl->SetValue(100 * f.surface);
}

void ShowLineFactor(ControlPanel& p, const AutoFactors& f) {
  for (TextBox* b : {&p.Text12, &p.Text13, &p.Text14}) b->SetText(TextOf(100 * f.line));
  for (Slider* sl : {&p.HScroll8, &p.HScroll9, &p.HScroll10}) sl->SetValue(100 * f.line);
}

// The contours a fixed density finds, which measure how busy the photo is.
double CountContours(Session& s, Area area) {
  WorkState& st = s.st;
  st.LineMask.Fill(area, 0);
  st.ContourDensity = kCountingDensity;
  return CountContourHits(st.Source(), st.ContourDensity, area, s.PadRows());
}

// The colour boxes show their sliders, and the surface factors are read from the boxes.
void ReadFactorsFromSliders(Session& s) {
  WorkState& st = s.st;
  ControlPanel& p = s.panel;
  p.Text12.SetText(TextOf(p.HScroll8.Value()));
  p.Text13.SetText(TextOf(p.HScroll9.Value()));
  p.Text14.SetText(TextOf(p.HScroll10.Value()));
  p.Text27.SetText(TextOf(p.HScroll11.Value()));
  p.Text28.SetText(TextOf(p.HScroll12.Value()));
  p.Text29.SetText(TextOf(p.HScroll13.Value()));
  p.Text35.SetText(TextOf(p.HScroll14.Value()));
  st.SurfaceFactorR = ValueOf(p.Text27.Text()) / 100;
  st.SurfaceFactorG = ValueOf(p.Text28.Text()) / 100;
  st.SurfaceFactorB = ValueOf(p.Text29.Text()) / 100;
}

// The contours at the density the photo's count gives, shown on the contour slider and box.
void MarkAutoContours(Session& s, Area area, double count) {
  WorkState& st = s.st;
  st.LineMask.Fill(area, 0);
  st.ContourDensity = AutoContourDensity(ContourCountAtShape(count, s.Aspect()));
  MarkContours(st.Source(), st.ContourDensity, area, st.LineMask, s.PadRows());
}

// What the automatic mode did not choose goes back to its start: the density, the saturation,
// the blend and the level lines.
void ResetUnchosen(ControlPanel& p) {
  ToStart(p.HScroll14);
  ShowStart(p.HScroll14);
  ShowStart(p.HScroll6);
  for (Slider* sl : {&p.HScroll5, &p.HScroll6, &p.HScroll7, &p.HScroll15, &p.HScroll16}) {
    ToStart(*sl);
  }
  for (Slider* sl : {&p.HScroll5, &p.HScroll7, &p.HScroll15, &p.HScroll16}) ShowStart(*sl);
}

}  // namespace

Outcome Command4Click(Session& s) {
  if (std::optional<Outcome> refused = s.NoPicture()) return *refused;
  WorkState& st = s.st;
  ControlPanel& p = s.panel;
  PreparePad(s);
  SampleWithSums(s);
  ComputeAverages(s);
  const AutoFactors f = DeriveAutoFactors(st.AvgGray);
  ShowSurfaceFactor(p, f);
  st.SourceLoaded = true;
  st.FullSizeSaved = false;
  const Area area = s.PadArea();
  const double count = CountContours(s, area);
  s.Randomize();
  ReadFactorsFromSliders(s);
  AutoBaseFill(st.Source(), f, area, s.Picture4, s.Rows(0));
  MarkAutoContours(s, area, count);
  ShowLineFactor(p, f);
  AutoLinePlot(st.Source(), st.LineMask, f.line, area, s.Picture4, s.Rows(0));
  p.HScroll3.SetValue(st.ContourDensity);
  p.Text5.SetText(TextOf(st.ContourDensity));
  s.Randomize();
  PaintSessionStrokes(s, ReadSurfaceSettings(p, st), StrokeRules::Auto, kPadPaintedWidth,
                      kPadStrokes);
  ResetUnchosen(p);
  st.CanvasCaptured = false;  // the next blend captures the pad anew
  s.Beep();
  return {};
}

}  // namespace nb
