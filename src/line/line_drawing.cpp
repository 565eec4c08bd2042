#include "line/line_drawing.h"

#include "line/draw_lines.h"
#include "line/line_mask.h"
#include "line/sample_source.h"

namespace nb {

void Command2Click(Session& s) {
  WorkState& st = s.st;
  ControlPanel& p = s.panel;

  if (!s.PictureChosen()) return;  // 1

  // 2: only after a full-size render have both offsets moved; one alone stays.
  if (p.HScroll17.Value() > 0 && p.VScroll2.Value() > 0) {
    p.HScroll17.SetMax(0);
    p.VScroll2.SetMax(0);
  }

  // 3: the pad's persistent image still holds what was saved.
  if (st.FullSizeSaved == 1 || st.PadSaved == 1) {
    s.ClearSketchPad();
    st.PadSaved = 0;
    st.FullSizeSaved = 0;
  }

  p.HScroll2.SetValue(0);  // 4
  p.HScroll4.SetValue(0);

  p.Text12.SetText(TextOf(p.HScroll8.Value()));  // 5
  p.Text13.SetText(TextOf(p.HScroll9.Value()));
  p.Text14.SetText(TextOf(p.HScroll10.Value()));
  const double factorR = ValueOf(p.Text12.Text()) / 100;
  const double factorG = ValueOf(p.Text13.Text()) / 100;
  const double factorB = ValueOf(p.Text14.Text()) / 100;

  p.Text5.SetText(TextOf(p.HScroll3.Value()));  // 6
  st.ContourDensity = ValueOf(p.Text5.Text());

  // 7: the boxes as they stand, so a typed boundary counts.
  auto readBoundaries = [&] {
    st.LevelHigh = ValueOf(p.Text42.Text());
    st.LevelMid = ValueOf(p.Text43.Text());
    st.LevelLow = ValueOf(p.Text45.Text());
  };
  readBoundaries();

  if (st.SourceLoaded == 0) SampleForLineDrawing(s);  // 8
  ComputeAverages(s);                                 // 9

  const double aspect = s.Aspect();
  s.Picture4.Resize(516, static_cast<float>(aspect * 510));  // 10

  const int lastY = LastOf(aspect * 511);  // 11
  st.LineMask.Fill(511, lastY, 0);
  st.LevelMap.Fill(511, lastY, 0);

  if (ValueOf(p.Text42.Text()) > 0) {  // 12
    readBoundaries();
    BuildLevelMap(s, 511, p.Combo2.Text(), st.LevelHigh, st.LevelMid, st.LevelLow);
    s.Picture4.Cls();
    MarkLevelChanges(s, 511);
  }

  if (IsLineType(p.Combo2.Text())) {  // 13
    p.Text5.SetText(TextOf(p.HScroll3.Value()));
    st.ContourDensity = ValueOf(p.Text5.Text());
    if (st.ContourDensity > 0) {
      MarkContours(s, 511, st.ContourDensity, 516);
    } else {
      st.ContourDensity = 0;
    }
    s.Picture4.Cls();
    DrawLines(s, 511, factorR, factorG, factorB, true, 0);
  }

  p.HScroll3.SetValue(st.ContourDensity);  // 14
  p.Text5.SetText(TextOf(st.ContourDensity));

  st.CanvasCaptured = 0;  // 15: the next blend captures the pad anew
  s.Beep();               // 16
}

}  // namespace nb
