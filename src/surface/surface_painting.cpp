#include "surface/surface_painting.h"

#include <utility>

#include "line/draw_lines.h"
#include "surface/fill_base.h"
#include "surface/paint_strokes.h"

namespace nb {

void Command3Click(Session& s) {
  if (!s.SourceReady()) return;
  WorkState& st = s.st;
  ControlPanel& p = s.panel;
  if (st.PadSaved == 1) {
    s.ClearSketchPad();
    st.PadSaved = 0;
  }
  s.Randomize();
  p.HScroll2.SetValue(0);
  p.HScroll4.SetValue(0);

  // Typed values give way to the sliders, so the factors are whole percentages.
  const std::pair<Slider*, TextBox*> settings[] = {
      {&p.HScroll8, &p.Text12},  {&p.HScroll9, &p.Text13},  {&p.HScroll10, &p.Text14},
      {&p.HScroll11, &p.Text27}, {&p.HScroll12, &p.Text28}, {&p.HScroll13, &p.Text29},
      {&p.HScroll14, &p.Text35}};
  for (const auto& [slider, box] : settings) box->SetText(TextOf(slider->Value()));
  st.SurfaceFactorR = ValueOf(p.Text27.Text()) / 100;
  st.SurfaceFactorG = ValueOf(p.Text28.Text()) / 100;
  st.SurfaceFactorB = ValueOf(p.Text29.Text()) / 100;
  const double lineR = ValueOf(p.Text12.Text()) / 100;
  const double lineG = ValueOf(p.Text13.Text()) / 100;
  const double lineB = ValueOf(p.Text14.Text()) / 100;

  FillBase(s, 511, 516);
  DrawLines(s, 511, lineR, lineG, lineB, /*plot=*/IsLineType(p.Combo2.Text()), 0);
  PaintStrokes(s, 512, 100000, StrokeRules::SurfaceType);

  st.CanvasCaptured = 0;
  s.Beep();
}

}  // namespace nb
