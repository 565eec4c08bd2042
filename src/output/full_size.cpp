#include "output/full_size.h"

#include "adjust/blend.h"
#include "adjust/capture.h"
#include "adjust/saturation.h"
#include "line/draw_lines.h"
#include "line/line_mask.h"
#include "line/sample_source.h"
#include "output/save.h"
#include "surface/fill_base.h"
#include "surface/paint_strokes.h"

namespace nb {

namespace {
constexpr int kRender = 1023;   // render area: columns 0..1023
constexpr int kSampled = 1028;  // sampling area: columns 0..1028

void ReadSurfaceFactors(Session& s) {
  s.st.SurfaceFactorR = ValueOf(s.panel.Text27.Text()) / 100;
  s.st.SurfaceFactorG = ValueOf(s.panel.Text28.Text()) / 100;
  s.st.SurfaceFactorB = ValueOf(s.panel.Text29.Text()) / 100;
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
  const int renderRows = LastOf(aspect * kRender);

  // 2: the pad at double size, persistent, and scrollable over the whole render.
  s.Picture4.Resize(kSampled, static_cast<float>(aspect * kSampled));
  s.PersistSketchPad();
  s.Picture4.Cls();
  p.HScroll17.SetMax(511);
  p.VScroll2.SetMax(static_cast<int>(RoundHalfEven(aspect * 511)));
  p.HScroll17.SetLargeChange(static_cast<int>(RoundHalfEven(p.HScroll17.Max() / 5.0)));
  p.VScroll2.SetLargeChange(static_cast<int>(RoundHalfEven(p.VScroll2.Max() / 5.0)));

  st.LineMask.Fill(kRender, renderRows, 0);    // 3
  SampleSource(s, kSampled, false, kSampled);  // 4

  const double saturation = ValueOf(p.Text1.Text()) / 100;  // 5
  if (saturation != 0) AdjustSaturation(s, saturation, kRender, kRender);

  ReadSurfaceFactors(s);  // 6
  const double lineR = ValueOf(p.Text12.Text()) / 100;
  const double lineG = ValueOf(p.Text13.Text()) / 100;
  const double lineB = ValueOf(p.Text14.Text()) / 100;

  if (ValueOf(p.Text42.Text()) > 0) {  // 7
    st.LevelHigh = ValueOf(p.Text42.Text());
    st.LevelMid = ValueOf(p.Text43.Text());
    st.LevelLow = ValueOf(p.Text45.Text());
    st.LineMask.Fill(kRender, renderRows, 0);
    st.LevelMap.Fill(kRender, renderRows, 0);
    BuildLevelMap(s, kRender, p.Combo2.Text(), st.LevelHigh, st.LevelMid, st.LevelLow, kRender);
    s.Picture4.Cls();
    MarkLevelChanges(s, kRender, kRender);
  }

  FillBase(s, kRender, kSampled);  // 8

  const bool lines = IsLineType(p.Combo2.Text());
  if (lines) {  // 9
    st.ContourDensity = ValueOf(p.Text5.Text());
    MarkContours(s, kRender, st.ContourDensity, kRender);
  }
  if (lines) DrawLines(s, kRender, lineR, lineG, lineB, true, kRender);  // 10

  s.Randomize();  // 11
  ReadSurfaceFactors(s);
  PaintStrokes(s, 1024, 400000, StrokeRules::SurfaceType);  // 12

  if (ValueOf(p.Text37.Text()) != 0) {  // 13
    CaptureArea(s, kSampled, kSampled);
    p.Text37.SetText(TextOf(p.HScroll5.Value()));
    BlendArea(s, ValueOf(p.Text37.Text()), kSampled, kSampled);
    CaptureArea(s, kRender, kRender);
    s.PersistSketchPad();
    ReplotArea(s, kRender, kRender);
  }

  CaptureArea(s, kRender, kRender);  // 14
  s.PersistSketchPad();
  ReplotArea(s, kRender, kRender);

  const bool saved = SavePadImage(s, "NB1");  // 15

  // 16: the grids hold the full-size render whether or not the file could be written, so the
  // sketch-pad commands must ask for a new line drawing either way.
  st.FullSizeSaved = 1;
  st.SourceLoaded = 0;
  st.FullSizeDone = 1;
  if (saved) s.Beep();
}

}  // namespace nb
