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
  st.AvgR = Floor((st.SumR / kSumScale) / aspect);
  st.AvgG = Floor((st.SumG / kSumScale) / aspect);
  st.AvgB = Floor((st.SumB / kSumScale) / aspect);
  st.AvgGray = Floor((st.SumGray / kSumScale) / aspect);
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
  SampleSource(s.Picture1, st.ImageWidth, st.ImageHeight, s.Aspect(), kPadWidth, st.Source(), &sums,
               &s.Picture4, s.Rows(0));
  RecordSums(st, sums);
  st.SourceLoaded = true;
  st.FullSizeSaved = false;
  // Fresh grids carry no saturation change.
  s.panel.Text1.SetText("0");
  s.panel.HScroll6.SetValue(0);
}

namespace {

// Only after a full-size render have both offsets moved; one alone stays.
void UnscrollAfterRender(ControlPanel& p) {
  if (p.HScroll17.Value() > 0 && p.VScroll2.Value() > 0) {
    p.HScroll17.SetMax(0);
    p.VScroll2.SetMax(0);
  }
}

// The pad's persistent image still holds what was saved.
void ClearSavedPad(Session& s) {
  WorkState& st = s.st;
  if (st.FullSizeSaved || st.PadSaved) {
    s.ClearSketchPad();
    st.PadSaved = false;
    st.FullSizeSaved = false;
  }
}

// The line colour and contour boxes show their sliders: what was typed there does not count.
void ShowLineSliders(ControlPanel& p) {
  p.Text12.SetText(TextOf(p.HScroll8.Value()));
  p.Text13.SetText(TextOf(p.HScroll9.Value()));
  p.Text14.SetText(TextOf(p.HScroll10.Value()));
  p.Text5.SetText(TextOf(p.HScroll3.Value()));
}

// The line mask from the level lines and the contours, and the lines drawn from it.
void DrawLineMask(Session& s, const LineSettings& line) {
  WorkState& st = s.st;
  const Area area = s.PadArea();
  st.LineMask.Fill(area, 0);
  st.LevelMap.Fill(area, 0);

  if (line.high > 0) {
    BuildLevelMap(st.Source(), line.type, line.high, line.mid, line.low, area, st.LevelMap,
                  s.Picture4, s.Rows(0));
    s.Picture4.Cls();
    MarkLevelChanges(st.LevelMap, area, st.LineMask, s.Rows(0));
  }

  if (line.type != LineType::kNone) {
    if (st.ContourDensity > 0) {
      MarkContours(st.Source(), st.ContourDensity, area, st.LineMask, s.PadRows());
    } else {
      st.ContourDensity = 0;
    }
    s.Picture4.Cls();
    DrawLines(st.Source(), st.LineMask, line.factor, area, st.LineColours(), &s.Picture4,
              s.Rows(0));
  }
}

}  // namespace

Outcome Command2Click(Session& s) {
  WorkState& st = s.st;
  ControlPanel& p = s.panel;

  if (std::optional<Outcome> refused = s.NoPicture()) return *refused;
  UnscrollAfterRender(p);
  ClearSavedPad(s);
  s.RestartProgress();
  ShowLineSliders(p);

  // The boxes as they stand, so a typed boundary counts; nothing below changes them.
  const LineSettings line = ReadLineSettings(p);
  st.ContourDensity = line.density;

  if (LineDrawingSamples(st)) SampleForLineDrawing(s);
  ComputeAverages(s);
  s.SizeSketchPad();
  DrawLineMask(s, line);

  p.HScroll3.SetValue(st.ContourDensity);
  p.Text5.SetText(TextOf(st.ContourDensity));

  st.CanvasCaptured = false;  // the next blend captures the pad anew
  s.Beep();
  return {};
}

}  // namespace nb
