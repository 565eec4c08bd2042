#include "surface/paint_strokes.h"

#include <cassert>
#include <cstddef>
#include <string>

namespace nb {

namespace {

constexpr int kStride = WorkGrid<double>::kWidth;

enum class Step { None, Multiplicative, Additive, Random };

Step StepOf(const std::string& surfaceType) {
  if (surfaceType == "乗除") return Step::Multiplicative;
  if (surfaceType == "加減") return Step::Additive;
  if (surfaceType == "乱数") return Step::Random;
  return Step::None;
}

// Coarse strokes first: the size falls as the stage rises.
int SizeOf(double stage) {
  if (stage >= 16) return 1;
  if (stage >= 6) return 2;
  if (stage >= 4) return 3;
  if (stage >= 2) return 4;
  if (stage >= 1) return 6;
  return 8;
}

// Everything a stroke reads besides the grids, fixed for the whole run.
struct Rules {
  bool drawR0 = false;
  double reTintAbove = 0;  // r0 must exceed this
  Step reTint = Step::None;
  Step transform = Step::None;
  double factor[3] = {};
  double percent[3] = {};
  double randomWidth = 0;
};

Rules RulesOf(const Session& s, StrokeRules which) {
  const ControlPanel& p = s.panel;
  Rules r;
  const Step type = StepOf(p.Combo1.Text());
  if (which == StrokeRules::Auto) {
    r.drawR0 = true;
    r.reTintAbove = 0.2;  // as density 2 would, whatever the slider shows
    r.reTint = Step::Multiplicative;
    r.transform = type == Step::Multiplicative ? Step::Multiplicative : Step::None;
  } else {
    r.drawR0 = type != Step::None;
    r.reTintAbove = ValueOf(p.Text35.Text()) / 10;
    r.reTint = type;
    r.transform = type;
  }
  r.factor[0] = s.st.SurfaceFactorR;
  r.factor[1] = s.st.SurfaceFactorG;
  r.factor[2] = s.st.SurfaceFactorB;
  r.percent[0] = ValueOf(p.Text27.Text());
  r.percent[1] = ValueOf(p.Text28.Text());
  r.percent[2] = ValueOf(p.Text29.Text());
  if (r.transform == Step::Random) r.randomWidth = ValueOf(p.Text36.Text()) / 2;
  return r;
}

// Takes the colour already painted at the centre back through the inverse of the transform.
void ReTint(Session& s, const Rules& rules, const double* const paint[3], size_t at, double v[3]) {
  for (int c = 0; c < 3; ++c) {
    const double f = rules.factor[c];
    const double painted = paint[c][at];
    switch (rules.reTint) {
      case Step::Multiplicative:
        if (f != 0) v[c] = painted / (f * (1 - s.Rnd() / 30));
        break;
      case Step::Additive:
        if (painted != 0) {
          v[c] = painted + 250 - rules.percent[c] / 2;
          if (v[c] < 0) v[c] = 0;
        }
        break;
      case Step::Random:
        if (f != 0 && painted <= 253 && painted != 0) v[c] = painted / f;
        break;
      case Step::None:
        break;
    }
  }
}

void Transform(Session& s, const Rules& rules, double v[3]) {
  for (int c = 0; c < 3; ++c) {
    const double f = rules.factor[c];
    switch (rules.transform) {
      case Step::Multiplicative:
        v[c] = f * v[c];
        break;
      case Step::Additive:
        v[c] = v[c] - 250 + rules.percent[c] / 2;
        if (v[c] < 0) v[c] = 0;
        break;
      case Step::Random: {
        const double width = rules.randomWidth;
        v[c] = f * v[c] + Floor(s.Rnd() * width) - width / 2;
        break;
      }
      case Step::None:
        break;
    }
  }
}

}  // namespace

void DrawStroke(Session& s, int x, int y, int k, int size, double r, double g, double b) {
  const uint8_t* mask = s.st.LineMask.Row(0);
  double* paintR = s.st.PaintR.Row(0);
  double* paintG = s.st.PaintG.Row(0);
  double* paintB = s.st.PaintB.Row(0);
  Surface& pad = s.Picture4;
  const bool wide = k % 2 == 0;
  auto cell = [](int cx, int cy) { return static_cast<size_t>(cy) * kStride + cx; };
  for (int j = 0; j <= size; ++j) {
    const double cr = r + j, cg = g + j, cb = b + j;
    const uint32_t color = RGB(cr, cg, cb);
    for (int i = 0; i <= 2 * size; ++i) {
      if (x + j > 0 && x + i > 0 && y + j > 0 && y + i > 0) {
        // The target and its mirror across the diagonal, whatever the orientation.
        if (mask[cell(x + j, y + i)] == 1 || mask[cell(x + i, y + j)] == 1) break;
        const int tx = wide ? x + i : x + j;
        const int ty = wide ? y + j : y + i;
        const size_t at = cell(tx, ty);
        pad.PSetAt(tx, ty, color);
        paintR[at] = cr;
        paintG[at] = cg;
        paintB[at] = cb;
      }
      if (x - j > 0 && x - i > 0 && y - j > 0 && y - i > 0) {
        if (mask[cell(x - j, y - i)] == 1 || mask[cell(x - i, y - j)] == 1) break;
        const int tx = wide ? x - i : x - j;
        const int ty = wide ? y - j : y - i;
        const size_t at = cell(tx, ty);
        pad.PSetAt(tx, ty, color);
        paintR[at] = cr;
        paintG[at] = cg;
        paintB[at] = cb;
      }
    }
  }
}

void PaintStrokes(Session& s, int w, int n, StrokeRules which) {
  WorkState& st = s.st;
  const double aspect = s.Aspect();
  // The largest stroke reaches 16 cells past its centre.
  assert(w + 16 <= kStride && aspect * w + 16 <= WorkGrid<double>::kHeight);
  const int lastRow = LastOf(aspect * (w - 1));
  st.PaintR.Fill(w - 1, lastRow, 0);
  st.PaintG.Fill(w - 1, lastRow, 0);
  st.PaintB.Fill(w - 1, lastRow, 0);
  if (n < 0) return;

  const Rules rules = RulesOf(s, which);
  if (rules.transform == Step::Random) st.RandomWidth = rules.randomWidth;
  const int32_t* const src[3] = {st.SrcR.Row(0), st.SrcG.Row(0), st.SrcB.Row(0)};
  const double* const paint[3] = {st.PaintR.Row(0), st.PaintG.Row(0), st.PaintB.Row(0)};
  const double strokesPerStage = n / 100.0;
  const double strokesPerTick = n / 1000.0;
  Slider& progress = s.panel.HScroll4;

  double v[3] = {};
  for (int k = 0; k <= n; ++k) {
    const int x = static_cast<int>(Floor(w * s.Rnd()));
    const int y = static_cast<int>(Floor(aspect * (w * s.Rnd())));
    const size_t at = static_cast<size_t>(y) * kStride + x;
    for (int c = 0; c < 3; ++c) v[c] = src[c][at];

    if (rules.drawR0 && s.Rnd() > rules.reTintAbove) ReTint(s, rules, paint, at, v);
    Transform(s, rules, v);
    for (double& c : v) {
      if (c > 256) {
        c = 255;  // 256 itself passes; the colour function takes it as 255
      } else if (c < 0) {
        c = 0;
      }
    }

    const int size = SizeOf(Floor(k / strokesPerStage));
    if (v[0] + v[1] + v[2] != 0) DrawStroke(s, x, y, k, size, v[0], v[1], v[2]);
    progress.SetValue(k / strokesPerTick);
  }
  st.TempG = v[1];
}

}  // namespace nb
