#include "output/full_size.h"

#include "adjust/blend.h"
#include "adjust/capture.h"
#include "adjust/saturation.h"
#include "line/draw_lines.h"
#include "line/line_drawing.h"
#include "line/line_mask.h"
#include "line/sample_source.h"
#include "output/save.h"
#include "surface/fill_base.h"
#include "surface/paint_strokes.h"
#include "surface/surface_painting.h"

namespace nb {

namespace {
constexpr int kRender = 1023;   // render area: columns 0..1023
constexpr int kSampled = 1028;  // sampling area: columns 0..1028

void ReadSurfaceFactors(Session& s) {
  s.st.SurfaceFactorR = ValueOf(s.panel.Text27.Text()) / 100;
  s.st.SurfaceFactorG = ValueOf(s.panel.Text28.Text()) / 100;
  s.st.SurfaceFactorB = ValueOf(s.panel.Text29.Text()) / 100;
}

// 2: the pad at render size, persistent, and scrollable over the whole render.
void ShowRenderPad(Session& s) {
  ControlPanel& p = s.panel;
  const double aspect = s.Aspect();
  s.Picture4.Resize(kSampled, static_cast<float>(aspect * kSampled));
  s.PersistSketchPad();
  s.Picture4.Cls();
  p.HScroll17.SetMax(511);
  p.VScroll2.SetMax(static_cast<int>(RoundHalfEven(aspect * 511)));
  p.HScroll17.SetLargeChange(static_cast<int>(RoundHalfEven(p.HScroll17.Max() / 5.0)));
  p.VScroll2.SetLargeChange(static_cast<int>(RoundHalfEven(p.VScroll2.Max() / 5.0)));
}

// 7: the level lines, when the high boundary is set.
void MarkRenderLevels(Session& s, const LineSettings& line, Area render) {
  WorkState& st = s.st;
  st.LevelHigh = line.high;
  st.LevelMid = line.mid;
  st.LevelLow = line.low;
  st.LineMask.Fill(render, 0);
  st.LevelMap.Fill(render, 0);
  BuildLevelMap(st.Source(), line.type, line.high, line.mid, line.low, render, st.LevelMap,
                s.Picture4, s.Rows(kRender));
  s.Picture4.Cls();
  MarkLevelChanges(st.LevelMap, render, st.LineMask, s.Rows(kRender));
}

// The painting read back from the pad and plotted again into the image that is saved.
void CaptureAndReplot(Session& s, Area render) {
  WorkState& st = s.st;
  RecordCapture(st, CaptureArea(s.Picture4, render, st.Paint, s.Rows(kRender)));
  s.PersistSketchPad();
  ReplotArea(st.Paint, render, s.Picture4, s.Rows(kRender));
}

// 13: the photo blended in at the level of its slider, over the sampling area.
void BlendRender(Session& s, Area sampled) {
  WorkState& st = s.st;
  ControlPanel& p = s.panel;
  RecordCapture(st, CaptureArea(s.Picture4, sampled, st.Paint, s.Rows(kSampled)));
  p.Text37.SetText(TextOf(p.HScroll5.Value()));
  const BlendSettings blend{ValueOf(p.Text37.Text())};
  BlendArea(st.Source(), st.Paint, blend, sampled, s.Picture4, s.Rows(kSampled));
}

}  // namespace

void Command9Click(Session& s) {
  // Phase 1: a sampled picture, or a full-size save already made for it.
  if (!s.PictureChosen()) return;
  WorkState& st = s.st;
  if (st.SourceLoaded == 0 && st.FullSizeDone != 1) {
    s.Message(kLoadWithLines);
    return;
  }
  ControlPanel& p = s.panel;
  const double aspect = s.Aspect();
  const Area render = AreaOf(aspect, kRender);
  const Area sampled = AreaOf(aspect, kSampled);

  ShowRenderPad(s);             // 2
  st.LineMask.Fill(render, 0);  // 3
  RecordSampling(st,            // 4
                 SampleSource(s.Picture1, st.ImageWidth, st.ImageHeight, aspect, kSampled,
                              st.Source(), nullptr, nullptr, s.Rows(kSampled)),
                 nullptr);

  const SaturationSettings saturation{ValueOf(p.Text1.Text()) / 100};  // 5
  if (saturation.factor != 0) {
    AdjustSaturation(saturation, render, st.Source(), s.Rows(kRender));
  }

  // 6: nothing below changes a line or surface box before the strokes.
  ReadSurfaceFactors(s);
  const LineSettings line = ReadLineSettings(p);
  const SurfaceSettings surface = ReadSurfaceSettings(p, st);

  if (line.high > 0) MarkRenderLevels(s, line, render);  // 7

  const std::optional<double> lastRed =  // 8
      FillBase(st.Source(), surface, render, s.Picture4, s.Rows(kSampled));
  if (lastRed) st.TempR = *lastRed;

  if (line.type != LineType::kNone) {  // 9, 10
    st.ContourDensity = line.density;
    MarkContours(st.Source(), st.ContourDensity, render, st.LineMask, s.Rows(kRender));
    DrawLines(st.Source(), st.LineMask, line.factor, render, st.LineColours(), &s.Picture4,
              s.Rows(kRender));
  }

  s.Randomize();                                                            // 11
  PaintSessionStrokes(s, surface, StrokeRules::SurfaceType, 1024, 400000);  // 12

  if (ValueOf(p.Text37.Text()) != 0) {  // 13
    BlendRender(s, sampled);
    CaptureAndReplot(s, render);
  }
  CaptureAndReplot(s, render);  // 14

  const bool saved = SavePadImage(s, "NB1");  // 15

  // 16: the grids hold the full-size render whether or not the file could be written, so the
  // sketch-pad commands must ask for a new line drawing either way.
  st.FullSizeSaved = 1;
  st.SourceLoaded = 0;
  st.FullSizeDone = 1;
  if (saved) s.Beep();
}

}  // namespace nb
