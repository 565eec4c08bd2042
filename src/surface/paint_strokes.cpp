#include "surface/paint_strokes.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

#include "surface/stroke_parts.h"

namespace nb {

namespace strokes {

Rules RulesOf(const SurfaceSettings& surface, StrokeRules which) {
  Rules r;
  const Step type = surface.type;
  if (which == StrokeRules::Auto) {
    r.drawR0 = true;
    r.reTintAbove = 0.2;  // as density 2 would, whatever the slider shows
    r.reTint = Step::kMultiplicative;
    r.transform = type == Step::kMultiplicative ? Step::kMultiplicative : Step::kNone;
  } else {
    r.drawR0 = type != Step::kNone;
    r.reTintAbove = surface.density / 10;
    r.reTint = type;
    r.transform = type;
  }
  for (int c = 0; c < 3; ++c) {
    r.factor[c] = surface.factor[c];
    r.percent[c] = surface.percent[c];
  }
  if (r.transform == Step::kRandom) r.randomWidth = surface.randomWidth;
  return r;
}

namespace {

// Line pixel tests of a point: its target and the target's mirror across the diagonal.
inline bool LineAt(const Canvas& c, int a, int b, int mirrorA, int mirrorB) {
  return c.mask[Cell(c, mirrorA, mirrorB)] == 1 || c.mask[Cell(c, a, b)] == 1;
}

inline void Put(const Canvas& c, int x, int y, uint32_t color, uint32_t code) {
  if (static_cast<unsigned>(x) < c.padWidth && static_cast<unsigned>(y) < c.padHeight) {
    c.pixels[static_cast<size_t>(y) * c.padWidth + x] = color;
  }
  c.paint[Cell(c, x, y)] = code;
}

// A stroke whose centre lies within 2 x size of row or column 0, where some points fall
// outside the grid and are skipped.
void EdgeStroke(const Canvas& c, int x, int y, bool wide, int size, double r, double g, double b,
                uint32_t code) {
  RowSteps steps(c);
  for (int j = 0; j <= size; ++j, steps.Next()) {
    const int step = steps.Step();
    const uint32_t color = RGB(r + step, g + step, b + step), cell = code + step;
    for (int i = 0; i <= 2 * size; ++i) {
      if (x + j > 0 && x + i > 0 && y + j > 0 && y + i > 0) {
        // The target and its mirror across the diagonal, whatever the orientation.
        if (LineAt(c, x + i, y + j, x + j, y + i)) break;
        if (wide) {
          Put(c, x + i, y + j, color, cell);
        } else {
          Put(c, x + j, y + i, color, cell);
        }
      }
      if (x - j > 0 && x - i > 0 && y - j > 0 && y - i > 0) {
        if (LineAt(c, x - i, y - j, x - j, y - i)) break;
        if (wide) {
          Put(c, x - i, y - j, color, cell);
        } else {
          Put(c, x - j, y - i, color, cell);
        }
      }
    }
  }
}

// The steps i in [lo, hi) for which from + i * step lies in [0, limit), step being -1, 0 or 1,
// narrowed from what lo and hi already allow.
inline void OnPad(int from, int step, int limit, int& lo, int& hi) {
  if (step > 0) {
    lo = std::max(lo, -from);
    hi = std::min(hi, limit - from);
  } else if (step < 0) {
    lo = std::max(lo, from - limit + 1);
    hi = std::min(hi, from + 1);
  } else if (from < 0 || from >= limit) {
    hi = lo;
  }
  hi = std::max(hi, lo);
}

// One half-row of a stroke walked along i: where its line tests, plots and pixels go.
struct Walk {
  const uint8_t* target;  // mask at the target, one cell per step
  const uint8_t* mirror;  // mask at the mirror, one row per step
  uint32_t* paint;
  ptrdiff_t pixel, pixelStep;
  unsigned lo, span;  // the steps lo .. lo + span - 1 plot on the pad
};

// The half-row j of a stroke centred on (x, y) going forward (dir 1) or backward (dir -1): its
// target is (x + dir i, y + dir j), its mirror (x + dir j, y + dir i), and the plots go to the
// target of a wide stroke and the mirror of a tall one.
template <bool kWide>
Walk WalkOf(const Canvas& c, int x, int y, int j, int dir, int n) {
  const int px = kWide ? x : x + dir * j, py = kWide ? y + dir * j : y;
  int lo = 0, hi = n + 1;
  OnPad(px, kWide ? dir : 0, static_cast<int>(c.padWidth), lo, hi);
  OnPad(py, kWide ? 0 : dir, static_cast<int>(c.padHeight), lo, hi);
  return {c.mask + Cell(c, x, y + dir * j),
          c.mask + Cell(c, x + dir * j, y),
          c.paint + Cell(c, px, py),
          static_cast<ptrdiff_t>(py) * c.padWidth + px,
          kWide ? dir : dir * static_cast<ptrdiff_t>(c.padWidth),
          static_cast<unsigned>(lo),
          static_cast<unsigned>(hi - lo)};
}

// A stroke all of whose points lie inside the grid, row and column 0 excluded.
template <bool kWide>
void InteriorStroke(const Canvas& c, int x, int y, int size, double r, double g, double b,
                    uint32_t code) {
  const ptrdiff_t stride = c.stride, plotStep = kWide ? 1 : stride;
  uint32_t* const pixels = c.pixels;
  const int n = 2 * size;
  RowSteps steps(c);
  for (int j = 0; j <= size; ++j, steps.Next()) {
    const int step = steps.Step();
    const uint32_t color = RGB(r + step, g + step, b + step), cell = code + step;
    const Walk f = WalkOf<kWide>(c, x, y, j, 1, n), bk = WalkOf<kWide>(c, x, y, j, -1, n);
    for (int i = 0; i <= n; ++i) {
      if ((f.target[i] == 1) | (f.mirror[i * stride] == 1)) break;
      f.paint[i * plotStep] = cell;
      if (static_cast<unsigned>(i) - f.lo < f.span) pixels[f.pixel + i * f.pixelStep] = color;
      if ((bk.target[-i] == 1) | (bk.mirror[-i * stride] == 1)) break;
      bk.paint[-i * plotStep] = cell;
      if (static_cast<unsigned>(i) - bk.lo < bk.span) pixels[bk.pixel + i * bk.pixelStep] = color;
    }
  }
}

}  // namespace

// A stroke whose colour the paint grid's table holds at `code`; its cells name it with their
// step.
void StrokeAt(const Canvas& c, int x, int y, int k, int size, double r, double g, double b,
              uint32_t code) {
  const bool wide = k % 2 == 0;
  if (x <= 2 * size || y <= 2 * size) {
    EdgeStroke(c, x, y, wide, size, r, g, b, code);
  } else if (wide) {
    InteriorStroke<true>(c, x, y, size, r, g, b, code);
  } else {
    InteriorStroke<false>(c, x, y, size, r, g, b, code);
  }
}

}  // namespace strokes

using namespace strokes;

void DrawStroke(StrokeCanvas canvas, int x, int y, int k, int size, double r, double g, double b) {
  const double v[3] = {r, g, b};
  StrokeAt(CanvasOf(canvas), x, y, k, size, r, g, b, canvas.paint.Add(TableColour(v)));
}

void PaintStrokes(SourceView src, const SurfaceSettings& surface, StrokeRules which,
                  StrokeScale scale, int n, double aspect, Random& rng, StrokeCanvas target,
                  Progress& progress, WorkerPool* workers) {
  const int w = scale.painted;
  assert(w + scale.Reach() <= target.paint.Width() &&
         aspect * w + scale.Reach() <= target.paint.Height());
  PaintGrid& grid = target.paint;
  grid.Fill(AreaOf(aspect, w - 1), PaintCell{0, 0, 0});
  if (n < 0) return;
  const Rules rules = RulesOf(surface, which);
  if (workers) {
    PaintInBands(src, rules, scale, n, aspect, target, *workers, rng, progress);
    return;
  }
  grid.Reserve(static_cast<size_t>(n) + 1);

  const int32_t* const channels[3] = {src.r.Row(0), src.g.Row(0), src.b.Row(0)};
  const uint32_t* const paint = grid.Row(0);
  const ptrdiff_t stride = target.paint.Width();  // every grid of a work state alike
  const double strokesPerStage = n / 100.0;
  const double strokesPerTick = n / static_cast<double>(progress.Total());

  constexpr int kAhead = 8;
  Draws ahead[kAhead];
  double v[3] = {};
  for (int first = 0; first <= n; first += kAhead) {
    const int count = std::min(kAhead, n - first + 1);
    for (int b = 0; b < count; ++b) {
      Draws& d = ahead[b];
      DrawAhead(rng, rules, scale, aspect, d);
      const size_t at = static_cast<size_t>(d.y) * stride + d.x;
      for (const int32_t* channel : channels) __builtin_prefetch(channel + at);
      if (d.reTint) __builtin_prefetch(paint + at);
    }

    // Taken again for each batch that draws: a window may repaint between strokes.
    Canvas canvas{};
    bool drawn = false;
    for (int b = 0; b < count; ++b) {
      // The colour a re-tint two strokes on will read: its cell has arrived by now.
      if (b + 2 < count && ahead[b + 2].reTint) {
        const Draws& next = ahead[b + 2];
        const PaintCell* entry = grid.EntryOf(paint[static_cast<size_t>(next.y) * stride + next.x]);
        if (entry) __builtin_prefetch(entry);
      }
      const Draws& d = ahead[b];
      const int k = first + b;
      const size_t at = static_cast<size_t>(d.y) * stride + d.x;
      StrokeColour(rules, d, channels, grid, paint, at, v);
      const int size = scale.Size(SizeOf(Floor(k / strokesPerStage)));
      if (v[0] + v[1] + v[2] != 0) {
        if (!drawn) canvas = CanvasOf(target, scale);
        drawn = true;
        StrokeAt(canvas, d.x, d.y, k, size, v[0], v[1], v[2], grid.Add(TableColour(v)));
      }
      progress.MoveTo(k / strokesPerTick);
    }
  }
}

}  // namespace nb
