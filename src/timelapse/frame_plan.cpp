/*
 * Counts the progress marks each command would make, without painting anything, so that time-lapse
 * frames can be spread over them. WorkPlan copies the session's shape, flags and slider positions,
 * and Press replays a command. Each pass over rows adds one mark per row and one per move of the
 * rows slider; strokes add one per move of the strokes slider; each slider reset adds one. Passes
 * wrapped in Redrawing are stored as mark ranges that InRedraw looks up, and FramePlan tells how
 * many frames fall on a given mark.
 */
#include "timelapse/frame_plan.h"

#include <algorithm>

#include "core/session.h"
#include "core/shape.h"
#include "line/line_drawing.h"
#include "output/commands.h"
#include "output/full_size.h"

namespace nb::timelapse {

// At least two frames are kept, so gaps is never 0 below.
FramePlan::FramePlan(int frames, int64_t marks) : frames_(std::max(frames, 2)), marks_(marks) {}

int FramePlan::FramesAt(int64_t mark) const {
  // Marks are numbered from 1. A mark outside 1..marks, or a plan with no marks, gets no frame.
  if (marks_ < 1 || mark < 1 || mark > marks_) return 0;
  // Inner frame k (1 to frames - 2) falls on mark ceil(k x marks / (frames - 1)).
  const int64_t gaps = frames_ - 1;
  // before(m) counts the inner frames on marks up to m. Take 5 frames over 10 marks: gaps is 4.
  // before(3) = 1 and before(2) = 0, so mark 3 gets one frame. before(10) = before(9) = 3 because
  // of the cap, so the last mark gets no inner frame.
  auto before = [&](int64_t m) { return std::min<int64_t>(m * gaps / marks_, gaps - 1); };
  return static_cast<int>(before(mark) - before(mark - 1));
}

// Redrawing appends ranges in rising order that never overlap. upper_bound finds the first range
// that starts after the mark, so the range before it is the only one that can hold the mark.
bool InRedraw(const std::vector<Redraw>& redraws, int64_t mark) {
  const auto after = std::upper_bound(redraws.begin(), redraws.end(), mark,
                                      [](int64_t m, const Redraw& r) { return m < r.first; });
  return after != redraws.begin() && mark <= std::prev(after)->last;
}

// Keeps only what the replayed commands read. It works on its own panel, brought to what the
// session's panel keeps.
WorkPlan::WorkPlan(const Session& s)
    : panel_(std::make_unique<ControlPanel>()),
      aspect_(s.Aspect()),
      renderWidth_(s.renderWidth),
      padBrush_(s.brush == Brush::kPad),
      sourceLoaded_(s.st.SourceLoaded != 0),
      fullSizeDone_(s.st.FullSizeDone == 1),
      canvasCaptured_(s.st.CanvasCaptured == 1),
      rowsMark_(s.panel.HScroll2.Value()),
      rowsTotal_(s.panel.HScroll2.Max()),
      strokesMark_(s.panel.HScroll4.Value()),
      strokesTotal_(s.panel.HScroll4.Max()),
      padWidth_(s.Picture4.Width()),
      padHeight_(s.Picture4.Height()) {
  panel_->Bring(s.panel.Keep());
}

WorkPlan::~WorkPlan() = default;

// Returns true only for a Save or a Full that goes ahead; any other command, and any refused one,
// gives false.
bool WorkPlan::Press(CommandId id) {
  // No photo: every command is refused before it starts.
  if (aspect_ == 0) return false;
  switch (id) {
    case CommandId::kLine:
      return Line();
    case CommandId::kSurface:
      return Surface();
    case CommandId::kAuto:
      return Auto();
    case CommandId::kSaturation:
      return Saturation();
    case CommandId::kBlend:
      return Blend();
    case CommandId::kSave:
      return Save();
    case CommandId::kFull:
      return Full();
  }
  return false;
}

void WorkPlan::RestartProgress() {
  // Each slider that moves back to 0 is a mark.
  if (rowsMark_ != 0) ++marks_;
  if (strokesMark_ != 0) ++marks_;
  rowsMark_ = strokesMark_ = 0;
}

// Adds one mark per row of the pass, plus one each time the rows slider reaches a new value. A
// divisor of 0 or less stands for a pass that leaves the slider where it is.
void WorkPlan::Rows(int first, int last, double divisor) {
  if (last < first) return;
  marks_ += last - first + 1;
  if (divisor <= 0) return;
  for (int y = first; y <= last; ++y) {
    const double row = y;
    // For a slider of 100 steps, aspect 0.75 and divisor 400, row 150 gives 150 x 100 / 300 = 50.
    const int mark = static_cast<int>(
        ToWhole(row * rowsTotal_ / (aspect_ * divisor), 0, std::max(rowsTotal_, 0)));
    if (mark != rowsMark_) {
      rowsMark_ = mark;
      ++marks_;
    }
  }
}

// Strokes 0..n move the strokes slider to k x total / n. Only the moves count as marks, not the
// strokes. With n = 200,000 and 100 steps, starting from 0, that makes 100 marks.
void WorkPlan::Strokes(int n) {
  if (n < 0) return;
  const double strokesPerTick = n / static_cast<double>(strokesTotal_);
  for (int k = 0; k <= n; ++k) {
    const int mark = static_cast<int>(ToWhole(k / strokesPerTick, 0, std::max(strokesTotal_, 0)));
    if (mark != strokesMark_) {
      strokesMark_ = mark;
      ++marks_;
    }
  }
}

// Records the marks made by plan as one range, first..marks_. A range that starts right after the
// previous one's end extends that range, and a plan that makes no mark adds nothing.
template <class F>
void WorkPlan::Redrawing(F plan) {
  const int64_t first = marks_ + 1;
  plan();
  if (marks_ < first) return;
  if (!redraws_.empty() && redraws_.back().last + 1 == first) {
    redraws_.back().last = marks_;
  } else {
    redraws_.push_back({first, marks_});
  }
}

void WorkPlan::SizePad(double width, double height) {
  padWidth_ = nb::Surface::PixelsOf(width);
  padHeight_ = nb::Surface::PixelsOf(static_cast<float>(height));
}

// A capture reads rows 0..lastY while the rows slider moves as it would for a pass with this
// divisor.
void WorkPlan::Capture(int lastY, double divisor) { Rows(0, lastY, divisor); }

bool WorkPlan::Line() {
  ControlPanel& p = *panel_;
  RestartProgress();
  p.Text12.SetText(TextOf(p.HScroll8.Value()));
  p.Text13.SetText(TextOf(p.HScroll9.Value()));
  p.Text14.SetText(TextOf(p.HScroll10.Value()));
  p.Text5.SetText(TextOf(p.HScroll3.Value()));
  const LineSettings line = ReadLineSettings(p);
  // On the first run a sampling pass over the pad-width area loads the photo, and the saturation
  // box and slider are reset.
  if (!sourceLoaded_) {
    Rows(0, AreaOf(aspect_, kPadWidth).lastY, 0);
    sourceLoaded_ = true;
    p.Text1.SetText("0");
    p.HScroll6.SetValue(0);
  }
  SizePad(kPadWidth, aspect_ * kPadHeightFactor);
  const int lastY = AreaOf(aspect_, kPadLastColumn).lastY;
  if (line.high > 0) {
    Rows(0, lastY, 0);
    Rows(1, lastY, 0);
  }
  double density = line.density;
  if (line.type != LineType::kNone) {
    // A positive density adds a pass that moves the slider. Otherwise the density is written back
    // as 0.
    if (density > 0) {
      Rows(1, lastY, kPadWidth);
    } else {
      density = 0;
    }
    Rows(0, lastY, 0);
  }
  p.HScroll3.SetValue(density);
  p.Text5.SetText(TextOf(density));
  canvasCaptured_ = false;
  return false;
}

// Refused without a loaded photo. Otherwise the replay is the base with the slider, the lines
// without it, and then the strokes for the shape.
bool WorkPlan::Surface() {
  if (!sourceLoaded_) return false;
  RestartProgress();
  const int lastY = AreaOf(aspect_, kPadLastColumn).lastY;
  Rows(0, lastY, kPadWidth);  // the base
  Rows(0, lastY, 0);          // the lines
  Strokes(StrokesAtShape(100000, aspect_));
  canvasCaptured_ = false;
  return false;
}

// Needs no loaded photo, because its own sampling pass loads one. It ends by zeroing the
// saturation and blend sliders and the other sliders and boxes listed.
bool WorkPlan::Auto() {
  ControlPanel& p = *panel_;
  SizePad(kPadWidth, aspect_ * kPadHeightFactor);
  RestartProgress();
  const int lastY = AreaOf(aspect_, kPadLastColumn).lastY;
  Rows(0, AreaOf(aspect_, kPadWidth).lastY, 0);  // the sampling
  sourceLoaded_ = true;
  Rows(1, lastY, kPadWidth);  // the contours counted
  Rows(0, lastY, 0);          // the base
  Rows(1, lastY, kPadWidth);  // the contours marked
  Rows(0, lastY, 0);          // the lines
  Strokes(StrokesAtShape(100000, aspect_));
  p.Text1.SetText("0");
  for (Slider* sl : {&p.HScroll5, &p.HScroll6, &p.HScroll7, &p.HScroll15, &p.HScroll16}) {
    sl->SetValue(0);
  }
  for (TextBox* b : {&p.Text37, &p.Text42, &p.Text43, &p.Text45}) b->SetText("0");
  canvasCaptured_ = false;
  return false;
}

bool WorkPlan::Saturation() {
  if (!sourceLoaded_) return false;
  ControlPanel& p = *panel_;
  p.Text1.SetText(TextOf(p.HScroll6.Value()));
  Rows(0, AreaOf(aspect_, kPadLastColumn).lastY, kPadWidth);
  canvasCaptured_ = false;
  return false;
}

bool WorkPlan::Blend() {
  if (!sourceLoaded_) return false;
  ControlPanel& p = *panel_;
  const int lastY = AreaOf(aspect_, kPadLastColumn).lastY;
  // The canvas is captured only once, until a painting command clears canvasCaptured_. That
  // capture is recorded as a redraw; the blend pass after it is not.
  if (!canvasCaptured_) {
    Redrawing([&] { Capture(lastY, kPadWidth); });
    canvasCaptured_ = true;
  }
  p.Text37.SetText(TextOf(p.HScroll5.Value()));
  Rows(1, lastY, kPadWidth);
  return false;
}

bool WorkPlan::Save() {
  if (!sourceLoaded_) return false;
  const int lastY = AreaOf(aspect_, kPadLastColumn).lastY;
  // The capture and the re-plot form one redraw range.
  Redrawing([&] {
    Capture(lastY, kPadWidth);
    Rows(0, lastY, kPadWidth);  // the re-plot
  });
  return true;
}

bool WorkPlan::Full() {
  ControlPanel& p = *panel_;
  // Refused when neither a photo is loaded nor a full-size render is done, and when the render
  // would need more than kMaxPaintedRows rows.
  if (!sourceLoaded_ && !fullSizeDone_) return false;
  const int width = RenderWidthOf(renderWidth_);
  if (RenderRows(width, aspect_) > kMaxPaintedRows) return false;
  // Sampling reaches 4 columns past the render width, and the pad is resized to that sampled size.
  const int last = width - 1, sampled = width + 4;
  const int renderY = AreaOf(aspect_, last).lastY;
  const int sampledY = AreaOf(aspect_, sampled).lastY;
  const int padY = AreaOf(aspect_, kPadLastColumn).lastY;
  SizePad(sampled, aspect_ * sampled);
  Rows(0, sampledY, sampled);  // the sampling
  const double saturation = ValueOf(p.Text1.Text()) / 100;
  if (saturation != 0) Rows(0, renderY, last);
  const LineSettings line = ReadLineSettings(p);
  // With the pad brush and any lines, the line passes run first at pad scale and then again at
  // render scale.
  const bool padScale = padBrush_ && (line.high > 0 || line.type != LineType::kNone);
  if (padScale) {
    Rows(0, AreaOf(aspect_, kPadWidth).lastY, 0);
    if (saturation != 0) Rows(0, padY, 0);
  }
  if (line.high > 0) {
    if (padScale) {
      Rows(0, padY, 0);
      Rows(1, padY, 0);
      Rows(0, renderY, last);
      Rows(0, renderY, last);
    } else {
      Rows(0, renderY, last);
      Rows(1, renderY, last);
    }
  }
  Rows(0, renderY, sampled);  // the base
  if (line.type != LineType::kNone) {
    if (padScale) {
      Rows(1, padY, 0);
      Rows(0, renderY, last);
    } else {
      Rows(1, renderY, last);
    }
    Rows(0, renderY, last);  // the lines drawn
  }
  Strokes(StrokesAtShape(StrokesFor(width, padBrush_ ? Brush::kPad : Brush::kFine), aspect_));
  const auto captureAndReplot = [&] {
    Redrawing([&] {
      Capture(renderY, last);
      Rows(0, renderY, last);
    });
  };
  // A non-zero blend box adds a capture of the sampled area, the blend pass, and a capture with
  // re-plot. The final capture and re-plot follow in either case.
  if (ValueOf(p.Text37.Text()) != 0) {
    Redrawing([&] { Capture(sampledY, sampled); });
    p.Text37.SetText(TextOf(p.HScroll5.Value()));
    Rows(1, sampledY, sampled);
    captureAndReplot();
  }
  captureAndReplot();
  // Afterwards the photo counts as not loaded, so a further Full goes ahead only because
  // fullSizeDone_ is set.
  sourceLoaded_ = false;
  fullSizeDone_ = true;
  return true;
}

}  // namespace nb::timelapse
