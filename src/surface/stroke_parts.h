#pragma once
// What the stroke painters share, on one thread and in bands: the rules and random draws of a
// stroke, its colour, and where and how it is drawn. Not for use beyond them.
#include <cstddef>
#include <cstdint>

#include "core/random.h"
#include "core/worker_pool.h"
#include "surface/paint_strokes.h"

namespace nb::strokes {

// The rules of one kind of step: those of a surface type, or none.
using Step = SurfaceType;

// Coarse strokes first: the size falls as the stage rises.
inline int SizeOf(double stage) {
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
  Step reTint = Step::kNone;
  Step transform = Step::kNone;
  double factor[3] = {};
  double percent[3] = {};
  double randomWidth = 0;
};

Rules RulesOf(const SurfaceSettings& surface, StrokeRules which);

// Where a stroke draws: the line mask, the paint grids and the pad's pixels.
struct Canvas {
  const uint8_t* mask;
  uint32_t* paint;  // codes of the paint grid
  uint32_t* pixels;
  unsigned padWidth, padHeight;
  ptrdiff_t stride;  // cells from one grid row to the next
  // Row j of a stroke gets the step floor(j x drawn / painted).
  int drawn, painted;
};

inline Canvas CanvasOf(StrokeCanvas c, StrokeScale scale = StrokeScale(1)) {
  return {c.lines.Row(0),
          c.paint.Row(0),
          c.pad.DrawTarget(),
          static_cast<unsigned>(c.pad.Width()),
          static_cast<unsigned>(c.pad.Height()),
          c.paint.Width(),
          scale.drawn,
          scale.painted};
}

// The steps of a stroke's rows, one row after another: j, or floor(j / s) for a scaled one.
class RowSteps {
 public:
  explicit RowSteps(const Canvas& c) : drawn_(c.drawn), painted_(c.painted) {}
  int Step() const { return step_; }
  void Next() {
    rest_ += drawn_;
    while (rest_ >= painted_) {
      rest_ -= painted_;
      ++step_;
    }
  }

 private:
  int drawn_, painted_, step_ = 0, rest_ = 0;
};

inline size_t Cell(const Canvas& c, int x, int y) { return static_cast<size_t>(y) * c.stride + x; }
// A stroke whose colour the paint grid's table holds at `code`; its cells name it with their
// step.
void StrokeAt(const Canvas& c, int x, int y, int k, int size, double r, double g, double b,
              uint32_t code);

// + 0.0 as each row's colour + step has it: a negative zero reads as zero.
inline PaintCell TableColour(const double v[3]) { return {v[0] + 0.0, v[1] + 0.0, v[2] + 0.0}; }

// Starts loading the rows a small stroke will test and paint: on a large painting, whose grids
// are far larger than the caches, a stroke then need not wait for each row in turn. Wide strokes
// paint rows y - size..y + size, tall ones y - 2 size..y + 2 size; the line tests of both reach
// 2 size rows.
// Inlined always: GCC takes a function that only prefetches for one without effects, and drops
// every call to it.
[[gnu::always_inline]] inline void PrefetchRows(const Canvas& c, int x, int y, int k, int size,
                                                int rows) {
  if (size > 2) return;  // few strokes, each over many rows
  const int reach = 2 * size, painted = k % 2 == 0 ? size : reach;
  const int top = y - reach < 0 ? 0 : y - reach, bottom = y + reach >= rows ? rows - 1 : y + reach;
  for (int r = top; r <= bottom; ++r) {
    __builtin_prefetch(c.mask + Cell(c, x, r));
    if (r < y - painted || r > y + painted) continue;
    __builtin_prefetch(c.paint + Cell(c, x, r), 1);
    if (c.pixels && static_cast<unsigned>(r) < c.padHeight &&
        static_cast<unsigned>(x) < c.padWidth) {
      __builtin_prefetch(c.pixels + static_cast<size_t>(r) * c.padWidth + x, 1);
    }
  }
}

// The random numbers of one stroke, drawn ahead in their order: centre, r0, the re-tint's,
// the transform's. Drawing a few strokes ahead lets the memory at their centres load while
// earlier strokes paint; the numbers a stroke takes depend only on its own r0.
struct Draws {
  int x, y;
  int size;
  bool reTint;
  double reTintR[3];
  double transformR[3];
};

inline void DrawAhead(Random& rng, const Rules& rules, StrokeScale scale, double aspect, Draws& d) {
  const int w = scale.drawn;
  d.x = static_cast<int>(Floor(w * rng.Next()));
  d.y = static_cast<int>(Floor(aspect * (w * rng.Next())));
  if (!scale.Same()) {
    d.x = scale.Centre(d.x);
    d.y = scale.Centre(d.y);
  }
  d.reTint = rules.drawR0 && rng.Next() > rules.reTintAbove;
  if (d.reTint && rules.reTint == Step::kMultiplicative) {
    for (int c = 0; c < 3; ++c) {
      if (rules.factor[c] != 0) d.reTintR[c] = rng.Next();
    }
  }
  if (rules.transform == Step::kRandom) {
    for (double& r : d.transformR) r = rng.Next();
  }
}

inline void ReTint(const Rules& rules, const Draws& d, const PaintCell cell, double v[3]) {
  const double paint[3] = {cell.r, cell.g, cell.b};
  for (int c = 0; c < 3; ++c) {
    const double f = rules.factor[c];
    const double painted = paint[c];
    switch (rules.reTint) {
      case Step::kMultiplicative:
        if (f != 0) v[c] = painted / (f * (1 - d.reTintR[c] / 30));
        break;
      case Step::kAdditive:
        if (painted != 0) {
          v[c] = painted + 250 - rules.percent[c] / 2;
          if (v[c] < 0) v[c] = 0;
        }
        break;
      case Step::kRandom:
        if (f != 0 && painted <= 253 && painted != 0) v[c] = painted / f;
        break;
      case Step::kNone:
        break;
    }
  }
}

inline void Transform(const Rules& rules, const Draws& d, double v[3]) {
  for (int c = 0; c < 3; ++c) {
    const double f = rules.factor[c];
    switch (rules.transform) {
      case Step::kMultiplicative:
        v[c] = f * v[c];
        break;
      case Step::kAdditive:
        v[c] = v[c] - 250 + rules.percent[c] / 2;
        if (v[c] < 0) v[c] = 0;
        break;
      case Step::kRandom: {
        const double width = rules.randomWidth;
        v[c] = f * v[c] + Floor(d.transformR[c] * width) - width / 2;
        break;
      }
      case Step::kNone:
        break;
    }
  }
}

// The colour of a stroke from its draws, the photo and the paint under its centre, capped.
[[gnu::always_inline]] inline void StrokeColour(const Rules& rules, const Draws& d,
                                                const int32_t* const channels[3],
                                                const PaintGrid& grid, const uint32_t* paint,
                                                size_t at, double v[3]) {
  for (int c = 0; c < 3; ++c) v[c] = channels[c][at];
  if (d.reTint) ReTint(rules, d, grid.Decode(paint[at]), v);
  Transform(rules, d, v);
  for (int c = 0; c < 3; ++c) {
    if (v[c] > 256) {
      v[c] = 255;  // 256 itself passes; the colour function takes it as 255
    } else if (v[c] < 0) {
      v[c] = 0;
    }
  }
}

/// Paints strokes 0..n (n >= 0) in as many bands of rows as `pool` has threads, with the very
/// result of the painter on one thread; see PaintStrokes.
void PaintInBands(SourceView src, const Rules& rules, StrokeScale scale, int n, double aspect,
                  StrokeCanvas target, WorkerPool& pool, Random& rng, Progress& progress);

}  // namespace nb::strokes
