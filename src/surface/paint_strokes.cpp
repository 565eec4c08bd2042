#include "surface/paint_strokes.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <cstddef>
#include <memory>
#include <vector>

namespace nb {

namespace {

// The rules of one kind of step: those of a surface type, or none.
using Step = SurfaceType;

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
  Step reTint = Step::kNone;
  Step transform = Step::kNone;
  double factor[3] = {};
  double percent[3] = {};
  double randomWidth = 0;
};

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

}  // namespace

namespace {

// Where a stroke draws: the line mask, the paint grids and the pad's pixels.
struct Canvas {
  const uint8_t* mask;
  uint32_t* paint;  // codes of the paint grid
  uint32_t* pixels;
  unsigned padWidth, padHeight;
  ptrdiff_t stride;  // cells from one grid row to the next
};

Canvas CanvasOf(StrokeCanvas c) {
  return {c.lines.Row(0),
          c.paint.Row(0),
          c.pad.DrawTarget(),
          static_cast<unsigned>(c.pad.Width()),
          static_cast<unsigned>(c.pad.Height()),
          c.paint.Width()};
}

inline size_t Cell(const Canvas& c, int x, int y) { return static_cast<size_t>(y) * c.stride + x; }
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
  for (int j = 0; j <= size; ++j) {
    const uint32_t color = RGB(r + j, g + j, b + j), cell = code + j;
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
  for (int j = 0; j <= size; ++j) {
    const uint32_t color = RGB(r + j, g + j, b + j), cell = code + j;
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

// + 0.0 as each row's colour + step has it: a negative zero reads as zero.
PaintCell TableColour(const double v[3]) { return {v[0] + 0.0, v[1] + 0.0, v[2] + 0.0}; }

// Starts loading the rows a small stroke will test and paint: on a large painting, whose grids
// are far larger than the caches, a stroke then need not wait for each row in turn. Wide strokes
// paint rows y - size..y + size, tall ones y - 2 size..y + 2 size; the line tests of both reach
// 2 size rows. The pad is the one of the last batch that drew, if any.
void PrefetchRows(const Canvas& c, int x, int y, int k, int size, int rows) {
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
  int firstBand, lastBand;  // of the rows the stroke reaches, when painted in bands
  bool reTint;
  double reTintR[3];
  double transformR[3];
};

void DrawAhead(Random& rng, const Rules& rules, int w, double aspect, Draws& d) {
  d.x = static_cast<int>(Floor(w * rng.Next()));
  d.y = static_cast<int>(Floor(aspect * (w * rng.Next())));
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

void ReTint(const Rules& rules, const Draws& d, const PaintCell cell, double v[3]) {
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

void Transform(const Rules& rules, const Draws& d, double v[3]) {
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
void StrokeColour(const Rules& rules, const Draws& d, const int32_t* const channels[3],
                  const PaintGrid& grid, const uint32_t* paint, size_t at, double v[3]) {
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

// Horizontal bands of the rows strokes paint, one per thread, of as equal heights as rows allow.
struct Bands {
  int rows, count;
  int Of(int row) const {
    row = std::clamp(row, 0, rows - 1);
    return static_cast<int>(static_cast<int64_t>(row) * count / rows);
  }
};

// Strokes in bands: the calling thread draws every stroke's random numbers in their order, a
// window at a time (a window ends at a progress mark), and each band's thread paints, in their
// order, the strokes that reach its rows. A stroke reaching several bands is painted once every
// band it reaches has done all earlier strokes that share a row with it, by the last of them to
// get there; the others go on with their strokes that share no row with it, and wait for it
// before one that does. Every cell then sees its strokes in the serial order.
class BandedPainter {
 public:
  BandedPainter(SourceView src, const Rules& rules, int w, int n, double aspect,
                StrokeCanvas target, WorkerPool& pool)
      : rules_(rules),
        channels_{src.r.Row(0), src.g.Row(0), src.b.Row(0)},
        w_(w),
        n_(n),
        aspect_(aspect),
        target_(target),
        grid_(target.paint),
        stride_(target.paint.Width()),
        strokesPerStage_(n / 100.0),
        pool_(pool),
        // The largest stroke reaches 16 rows below the last row a centre may fall on.
        bands_{std::min(grid_.Height(), static_cast<int>(Floor(aspect * w)) + 17), pool.Threads()},
        arrived_(new std::atomic<int>[kWindow]),
        lists_(static_cast<size_t>(pool.Threads())) {
    window_.resize(kWindow);
    for (std::vector<int>& list : lists_) list.reserve(kWindow);
  }

  double Paint(Random& rng, Slider& progress, bool exactMarks) {
    base_ = grid_.AddSlots(static_cast<size_t>(n_) + 1);
    const double strokesPerTick = n_ / 1000.0;
    Pace pace;
    for (int first = 0, window = 0; first <= n_; ++window) {
      const int count = DrawWindow(rng, first, progress, strokesPerTick, exactMarks);
      first_ = first;
      canvas_ = CanvasOf(target_);
      const bool bands = pace.Bands(window);
      const auto start = std::chrono::steady_clock::now();
      if (bands) {
        pool_.Run([this](int band) { PaintBand(band); });
      } else {
        PaintAlone(count);
      }
      pace.Took(bands, std::chrono::steady_clock::now() - start, count);
      if (!exactMarks) {
        // The marks of the window in their order, every slider value as the serial painter sets it.
        for (int k = first; k < first + count - 1; ++k) progress.SetValue(k / strokesPerTick);
      }
      first += count;
      progress.SetValue((first - 1) / strokesPerTick);
    }
    return lastG_;
  }

 private:
  // Bands pay while each band's thread has a core; on a machine busy with other work a band
  // keeps waiting for one that is not running, and the calling thread alone is faster. The
  // time a stroke takes each way is followed window by window, and the faster way paints: the
  // same strokes either way.
  struct Pace {
    double perStroke[2] = {};  // alone, in bands; 0 until measured

    bool Bands(int window) const {
      if (perStroke[1] == 0) return true;
      if (perStroke[0] == 0) return false;
      const bool faster = perStroke[1] < perStroke[0];
      return window % 32 == 31 ? !faster : faster;  // now and then the other way, as it may change
    }
    void Took(bool bands, std::chrono::steady_clock::duration time, int strokes) {
      const double t = std::chrono::duration<double>(time).count() / std::max(strokes, 1);
      double& p = perStroke[bands ? 1 : 0];
      p = p == 0 ? t : 0.75 * p + 0.25 * t;
    }
  };

  void PaintAlone(int count) {
    for (int i = 0; i < std::min(static_cast<int>(kAhead), count); ++i) {
      Prefetch(window_[static_cast<size_t>(i)], first_ + i);
    }
    for (int i = 0; i < count; ++i) {
      if (i + static_cast<int>(kAhead) < count) {
        Prefetch(window_[static_cast<size_t>(i) + kAhead], first_ + i + static_cast<int>(kAhead));
      }
      PaintOne(window_[static_cast<size_t>(i)], first_ + i);
    }
  }

  // Strokes drawn ahead (about 300 KB of draws): short enough that a window painted the slower
  // way costs little, long enough that waking the bands costs little.
  static constexpr int kWindow = 4096;
  static constexpr size_t kAhead = 8;

  // Draws the strokes from `first` on up to the next progress mark (or a window's worth) and
  // lists them by band; returns how many.
  int DrawWindow(Random& rng, int first, const Slider& progress, double strokesPerTick,
                 bool exactMarks) {
    for (std::vector<int>& list : lists_) list.clear();
    const int shown = progress.Value();
    int count = 0;
    while (first + count <= n_ && count < kWindow) {
      const int k = first + count;
      Draws& d = window_[static_cast<size_t>(count)];
      DrawAhead(rng, rules_, w_, aspect_, d);
      d.size = SizeOf(Floor(k / strokesPerStage_));
      d.firstBand = bands_.Of(d.y - Painted(k, d.size));
      d.lastBand = bands_.Of(d.y + Painted(k, d.size));
      for (int b = d.firstBand; b <= d.lastBand; ++b) {
        lists_[static_cast<size_t>(b)].push_back(count);
      }
      arrived_[static_cast<size_t>(count)].store(0, std::memory_order_relaxed);
      ++count;
      if (exactMarks && progress.ValueFor(k / strokesPerTick) != shown) break;
    }
    return count;
  }

  void Prefetch(const Draws& d, int k) const {
    const size_t at = static_cast<size_t>(d.y) * stride_ + d.x;
    for (const int32_t* channel : channels_) __builtin_prefetch(channel + at);
    if (d.reTint) __builtin_prefetch(grid_.Row(0) + at);
    PrefetchRows(canvas_, d.x, d.y, k, d.size, grid_.Height());
  }

  // The rows a stroke paints reach this far above and below its centre. Strokes that paint no
  // common row commute: they read the paint only at their centre, and the line mask (which
  // they read further out) stays as it is while strokes paint.
  static int Painted(int k, int size) { return k % 2 == 0 ? size : 2 * size; }

  // A stroke that reaches this band and others, not known to be painted yet: strokes of this
  // band that share no row with it need not wait for it.
  struct Pending {
    int index, top, bottom, bands;
  };
  static constexpr int kMaxPending = 16;

  // A straddling stroke's count of bands that reached it; the last paints it and sets it past.
  bool Painted(const Pending& p) const {
    return arrived_[static_cast<size_t>(p.index)].load(std::memory_order_acquire) > p.bands;
  }
  void WaitPainted(const Pending& p) const {
    WaitAtLeast(arrived_[static_cast<size_t>(p.index)], p.bands + 1);
  }

  void PaintBand(int band) noexcept {
    const std::vector<int>& list = lists_[static_cast<size_t>(band)];
    Pending pending[kMaxPending];
    int waiting = 0;
    for (size_t i = 0; i < std::min(kAhead, list.size()); ++i) {
      Prefetch(window_[static_cast<size_t>(list[i])], first_ + list[i]);
    }
    for (size_t i = 0; i < list.size(); ++i) {
      if (i + kAhead < list.size()) {
        const int ahead = list[i + kAhead];
        Prefetch(window_[static_cast<size_t>(ahead)], first_ + ahead);
      }
      const int index = list[i];
      const Draws& d = window_[static_cast<size_t>(index)];
      const int k = first_ + index;
      const int top = d.y - Painted(k, d.size), bottom = d.y + Painted(k, d.size);
      // Earlier strokes of several bands that share a row with this one come first.
      int kept = 0;
      for (int p = 0; p < waiting; ++p) {
        if (Painted(pending[p])) continue;
        if (pending[p].top <= bottom && top <= pending[p].bottom) {
          WaitPainted(pending[p]);
          continue;
        }
        pending[kept++] = pending[p];
      }
      waiting = kept;
      if (d.firstBand == d.lastBand) {
        PaintOne(d, k);
        continue;
      }
      // Every earlier stroke of this band that shares a row with k is done: the last of k's
      // bands to get here paints it, the others go on.
      const int bands = d.lastBand - d.firstBand + 1;
      std::atomic<int>& arrived = arrived_[static_cast<size_t>(index)];
      if (arrived.fetch_add(1, std::memory_order_acq_rel) + 1 == bands) {
        PaintOne(d, k);
        arrived.store(bands + 1, std::memory_order_release);
        arrived.notify_all();
        continue;
      }
      if (waiting == kMaxPending) {
        WaitPainted(pending[0]);
        std::copy(pending + 1, pending + waiting, pending);
        --waiting;
      }
      pending[waiting++] = {index, top, bottom, bands};
    }
  }

  void PaintOne(const Draws& d, int k) {
    const size_t at = static_cast<size_t>(d.y) * stride_ + d.x;
    double v[3];
    StrokeColour(rules_, d, channels_, grid_, grid_.Row(0), at, v);
    if (k == n_) lastG_ = v[1];
    if (v[0] + v[1] + v[2] == 0) return;
    const size_t slot = base_ + static_cast<size_t>(k);
    grid_.SetSlot(slot, TableColour(v));
    StrokeAt(canvas_, d.x, d.y, k, d.size, v[0], v[1], v[2], PaintGrid::SlotCode(slot));
  }

  const Rules rules_;
  const int32_t* const channels_[3];
  const int w_, n_;
  const double aspect_;
  StrokeCanvas target_;
  PaintGrid& grid_;
  const ptrdiff_t stride_;
  const double strokesPerStage_;
  WorkerPool& pool_;
  const Bands bands_;
  std::unique_ptr<std::atomic<int>[]> arrived_;  // per stroke of the window
  std::vector<std::vector<int>> lists_;          // per band: the window's strokes that reach it
  std::vector<Draws> window_;
  size_t base_ = 0;
  int first_ = 0;  // stroke number of the window's first
  Canvas canvas_{};
  double lastG_ = 0;
};

}  // namespace

void DrawStroke(StrokeCanvas canvas, int x, int y, int k, int size, double r, double g, double b) {
  const double v[3] = {r, g, b};
  const size_t slot = canvas.paint.AddSlots(1);
  canvas.paint.SetSlot(slot, TableColour(v));
  StrokeAt(CanvasOf(canvas), x, y, k, size, r, g, b, PaintGrid::SlotCode(slot));
}

std::optional<double> PaintStrokes(SourceView src, const SurfaceSettings& surface,
                                   StrokeRules which, int w, int n, double aspect, Random& rng,
                                   StrokeCanvas target, Slider& progress, WorkerPool* workers,
                                   bool exactMarks) {
  // The largest stroke reaches 16 cells past its centre.
  assert(w + 16 <= target.paint.Width() && aspect * w + 16 <= target.paint.Height());
  PaintGrid& grid = target.paint;
  grid.Fill(AreaOf(aspect, w - 1), PaintCell{0, 0, 0});
  if (n < 0) return std::nullopt;
  const Rules rules = RulesOf(surface, which);
  if (workers) {
    return BandedPainter(src, rules, w, n, aspect, target, *workers)
        .Paint(rng, progress, exactMarks);
  }
  // Stroke k's colour takes slot base + k, whether or not it is painted.
  const size_t base = grid.AddSlots(static_cast<size_t>(n) + 1);

  const int32_t* const channels[3] = {src.r.Row(0), src.g.Row(0), src.b.Row(0)};
  const uint32_t* const paint = grid.Row(0);
  const ptrdiff_t stride = target.paint.Width();  // every grid of a work state alike
  const double strokesPerStage = n / 100.0;
  const double strokesPerTick = n / 1000.0;

  constexpr int kAhead = 8;
  Draws ahead[kAhead];
  Canvas last{target.lines.Row(0), grid.Row(0), nullptr, 0, 0, stride};  // no pad until one draws
  double v[3] = {};
  for (int first = 0; first <= n; first += kAhead) {
    const int count = std::min(kAhead, n - first + 1);
    for (int b = 0; b < count; ++b) {
      Draws& d = ahead[b];
      DrawAhead(rng, rules, w, aspect, d);
      const size_t at = static_cast<size_t>(d.y) * stride + d.x;
      for (const int32_t* channel : channels) __builtin_prefetch(channel + at);
      if (d.reTint) __builtin_prefetch(paint + at);
      PrefetchRows(last, d.x, d.y, first + b, SizeOf(Floor((first + b) / strokesPerStage)),
                   grid.Height());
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
      const int size = SizeOf(Floor(k / strokesPerStage));
      if (v[0] + v[1] + v[2] != 0) {
        if (!drawn) last = canvas = CanvasOf(target);
        drawn = true;
        const size_t slot = base + static_cast<size_t>(k);
        grid.SetSlot(slot, TableColour(v));
        StrokeAt(canvas, d.x, d.y, k, size, v[0], v[1], v[2], PaintGrid::SlotCode(slot));
      }
      progress.SetValue(k / strokesPerTick);
    }
  }
  return v[1];
}

}  // namespace nb
