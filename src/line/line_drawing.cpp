#include "line/line_drawing.h"

#include "line/draw_lines.h"
#include "line/line_mask.h"
#include "line/sample_source.h"

namespace nb {

LineSettings ReadLineSettings(const ControlPanel& p) {
  LineSettings l;
  l.type = LineTypeOf(p.Combo2.Text());
  l.factor[0] = ValueOf(p.Text12.Text()) / 100;
  l.factor[1] = ValueOf(p.Text13.Text()) / 100;
  l.factor[2] = ValueOf(p.Text14.Text()) / 100;
  l.density = ValueOf(p.Text5.Text());
  l.high = ValueOf(p.Text42.Text());
  l.mid = ValueOf(p.Text43.Text());
  l.low = ValueOf(p.Text45.Text());
  return l;
}

void ComputeAverages(Session& s) {
  WorkState& st = s.st;
  const double aspect = s.Aspect();
  st.AvgR = Floor((st.SumR / 512) / aspect);
  st.AvgG = Floor((st.SumG / 512) / aspect);
  st.AvgB = Floor((st.SumB / 512) / aspect);
  st.AvgGray = Floor((st.SumGray / 512) / aspect);
  s.panel.Text15.SetText(TextOf(st.AvgR));
  s.panel.Text16.SetText(TextOf(st.AvgG));
  s.panel.Text17.SetText(TextOf(st.AvgB));
  s.panel.Text36.SetText(TextOf(st.AvgGray));
}

void SampleForLineDrawing(Session& s) {
  WorkState& st = s.st;
  st.SumR = st.SumG = st.SumB = st.SumGray = 0;
  const Area pad = s.PadArea();
  st.SrcR.Fill(pad, 0);
  st.SrcG.Fill(pad, 0);
  st.SrcB.Fill(pad, 0);
  st.SrcGray.Fill(pad, 0);
  st.LineMask.Fill(pad, 0);
  SampleSums sums;
  const SampleResult sampled = SampleSource(s.Picture1, st.ImageWidth, st.ImageHeight, s.Aspect(),
                                            kPadWidth, st.Source(), &sums, &s.Picture4, s.Rows(0));
  RecordSampling(st, sampled, &sums);
  st.SourceLoaded = 1;
  st.FullSizeSaved = 0;
  // Fresh grids carry no saturation change.
  s.panel.Text1.SetText("0");
  s.panel.HScroll6.SetValue(0);
}

Outcome Command2Click(Session& s) {
  WorkState& st = s.st;
  ControlPanel& p = s.panel;

  if (std::optional<Outcome> refused = s.NoPicture()) return *refused;  // 1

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

  s.RestartProgress();  // 4

  p.Text12.SetText(TextOf(p.HScroll8.Value()));  // 5
  p.Text13.SetText(TextOf(p.HScroll9.Value()));
  p.Text14.SetText(TextOf(p.HScroll10.Value()));
  p.Text5.SetText(TextOf(p.HScroll3.Value()));  // 6

  // 7: the boxes as they stand, so a typed boundary counts; nothing below changes them.
  const LineSettings line = ReadLineSettings(p);
  st.ContourDensity = line.density;
  st.LevelHigh = line.high;
  st.LevelMid = line.mid;
  st.LevelLow = line.low;

  if (LineDrawingSamples(st)) SampleForLineDrawing(s);  // 8
  ComputeAverages(s);                                   // 9

  s.SizeSketchPad();  // 10

  const Area area = s.PadArea();  // 11
  st.LineMask.Fill(area, 0);
  st.LevelMap.Fill(area, 0);

  if (line.high > 0) {  // 12
    BuildLevelMap(st.Source(), line.type, line.high, line.mid, line.low, area, st.LevelMap,
                  s.Picture4, s.Rows(0));
    s.Picture4.Cls();
    MarkLevelChanges(st.LevelMap, area, st.LineMask, s.Rows(0));
  }

  if (line.type != LineType::kNone) {  // 13
    if (st.ContourDensity > 0) {
      MarkContours(st.Source(), st.ContourDensity, area, st.LineMask, s.PadRows());
    } else {
      st.ContourDensity = 0;
    }
    s.Picture4.Cls();
    DrawLines(st.Source(), st.LineMask, line.factor, area, st.LineColours(), &s.Picture4,
              s.Rows(0));
  }

  p.HScroll3.SetValue(st.ContourDensity);  // 14
  p.Text5.SetText(TextOf(st.ContourDensity));

  st.CanvasCaptured = 0;  // 15: the next blend captures the pad anew
  s.Beep();               // 16
  return {};
}

}  // namespace nb
