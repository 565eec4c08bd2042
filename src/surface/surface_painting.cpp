/*
 * Runs the surface painting command on a session. The settings are read from the panel boxes and
 * from the factors the work state keeps. The pad then gets its base fill, the lines are drawn with
 * the line mask, and the strokes are painted over the session's grids and pad.
 */
#include "surface/surface_painting.h"

#include <utility>

#include "core/shape.h"
#include "line/draw_lines.h"
#include "line/line_drawing.h"
#include "surface/fill_base.h"

namespace nb {

SurfaceSettings ReadSurfaceSettings(const ControlPanel& p, const WorkState& st) {
  SurfaceSettings s;
  s.type = SurfaceTypeOf(p.Combo1.Text());
  s.percent[0] = ValueOf(p.Text27.Text());
  s.percent[1] = ValueOf(p.Text28.Text());
  s.percent[2] = ValueOf(p.Text29.Text());
  // The factors come from the work state, not from the boxes, so Command3Click must set them
  // before it calls this.
  s.factor[0] = st.SurfaceFactorR;
  s.factor[1] = st.SurfaceFactorG;
  s.factor[2] = st.SurfaceFactorB;
  s.density = ValueOf(p.Text35.Text());
  // The random width is half of the box's value: a box of 40 gives 20.
  s.randomWidth = ValueOf(p.Text36.Text()) / 2;
  return s;
}

void PaintSessionStrokes(Session& s, const SurfaceSettings& surface, StrokeRules rules,
                         StrokeScale scale, int n) {
  WorkState& st = s.st;
  // Below a full-size render the strokes between two marks are too few to share out.
  WorkerPool* const workers = scale.painted >= kFullSizeWidth ? s.Workers() : nullptr;
  PaintStrokes(st.Source(), surface, rules, scale, StrokesAtShape(n, s.Aspect()), s.Aspect(),
               s.Rng(), {st.LineMask, st.Paint, s.Picture4}, s.StrokesDone(), workers);
}

Outcome Command3Click(Session& s) {
  // Without a photo the refusal is returned as it is, and neither the pad nor the work state
  // changes.
  if (std::optional<Outcome> refused = s.NoSource()) return *refused;
  WorkState& st = s.st;
  ControlPanel& p = s.panel;
  if (st.PadSaved) {
    s.ClearSketchPad();
    st.PadSaved = false;
  }
  s.Randomize();
  s.RestartProgress();

  // Typed values give way to the sliders, so the factors are whole percentages.
  const std::pair<Slider*, TextBox*> settings[] = {
      {&p.HScroll8, &p.Text12},  {&p.HScroll9, &p.Text13},  {&p.HScroll10, &p.Text14},
      {&p.HScroll11, &p.Text27}, {&p.HScroll12, &p.Text28}, {&p.HScroll13, &p.Text29},
      {&p.HScroll14, &p.Text35}};
  for (const auto& [slider, box] : settings) box->SetText(TextOf(slider->Value()));
  // Each factor is its percent box over 100, so 80 gives 0.8. They are stored before
  // ReadSurfaceSettings runs because it reads them from here.
  st.SurfaceFactorR = ValueOf(p.Text27.Text()) / 100;
  st.SurfaceFactorG = ValueOf(p.Text28.Text()) / 100;
  st.SurfaceFactorB = ValueOf(p.Text29.Text()) / 100;
  const LineSettings line = ReadLineSettings(p);
  const SurfaceSettings surface = ReadSurfaceSettings(p, st);

  const Area area = s.PadArea();
  FillBase(st.Source(), surface, area, s.Picture4, s.PadRows());
  // The lines are plotted on the pad only when a line type is chosen; the line mask is passed to
  // DrawLines either way.
  Surface* plot = line.type != LineType::kNone ? &s.Picture4 : nullptr;
  DrawLines(st.Source(), st.LineMask, line.factor, area, st.LineColours(), plot, s.Rows(0));
  PaintSessionStrokes(s, surface, StrokeRules::SurfaceType, kPadPaintedWidth, kPadStrokes);

  // The pad has changed, so a later blend has to capture the canvas again.
  st.CanvasCaptured = false;
  s.Beep();
  return {};
}

}  // namespace nb
