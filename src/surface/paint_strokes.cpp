#include "surface/paint_strokes.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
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

// The cells a stroke paints, rows top..bottom and columns left..right; its centre, which it
// reads, is one of them. Strokes whose reaches do not meet commute: the line mask, which they
// read further out, does not change while strokes paint.
struct Reach {
  int top, bottom, left, right;
  bool Meets(const Reach& o) const {
    return top <= o.bottom && o.top <= bottom && left <= o.right && o.left <= right;
  }
};

Reach ReachOf(const Draws& d, int k) {
  const bool wide = k % 2 == 0;
  const int rows = wide ? d.size : 2 * d.size, columns = wide ? 2 * d.size : d.size;
  return {d.y - rows, d.y + rows, d.x - columns, d.x + columns};
}

// A counter one thread raises and others wait on, alone on its cache line.
struct alignas(64) Signal {
  std::atomic<int> value{0};
  void Raise(int v) {
    value.store(v, std::memory_order_release);
    value.notify_all();
  }
  void WaitFor(int least) const { WaitAtLeast(value, least); }
};

// Strokes in bands. The strokes between two progress marks (an interval) are split by the rows
// they paint into horizontal bands, one per thread, and each band's thread paints its strokes in
// their order. A stroke that crosses a band edge, or meets such a stroke painted before it in the
// interval, is left to the calling thread, which paints these (the seam strokes) in their order
// once every band is done, then reports the mark. Every cell thus sees its strokes in the serial
// order, whatever the band edges, and the pad at a mark is the serial painter's.
//
// The calling thread also draws the random numbers, an interval ahead of the bands; its band is
// made thinner by the time that takes, measured as it paints, so that all threads finish
// together. The edges only change which thread paints a stroke, never the painting.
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
        strokesPerTick_(n / 1000.0),
        bands_(pool.Threads()),
        // The largest stroke reaches 16 rows below the last row a centre may fall on.
        rows_(std::min(grid_.Height(), static_cast<int>(Floor(aspect * w)) + 17)),
        pool_(pool),
        done_(new Signal[static_cast<size_t>(bands_)]),
        blocksAcross_(static_cast<size_t>((w + 16) / kBlock + 1)),
        blocks_(blocksAcross_ * static_cast<size_t>(rows_ / kBlock + 1)) {
    for (Interval& iv : intervals_) {
      iv.draws.resize(kMaxInterval);
      iv.lists.resize(static_cast<size_t>(bands_));
      iv.slots.resize(static_cast<size_t>(bands_) + 1);
      for (std::vector<int>& list : iv.lists) list.reserve(kMaxInterval);
      iv.seam.reserve(kMaxInterval);
    }
    edges_.resize(static_cast<size_t>(bands_) + 1);
    seconds_.resize(static_cast<size_t>(bands_));
    firstRows_ = static_cast<double>(rows_) / bands_;
  }

  double Paint(Random& rng, Slider& progress, bool exactMarks) {
    base_ = grid_.AddSlots(static_cast<size_t>(n_) + 1);
    exact_ = exactMarks;
    slider_ = &progress;
    shown_ = progress.Value();
    pool_.Run([this, &rng, &progress](int part) {
      if (part == 0) {
        Lead(rng, progress);
      } else {
        Follow(part);
      }
    });
    return lastG_;
  }

 private:
  // Strokes drawn ahead at most; an interval longer than this (a mark every 25,600 strokes at
  // 8192) is cut, without a report, into several.
  static constexpr int kMaxInterval = 8192;
  static constexpr int kAhead = 8;
  static constexpr int kBlock = 32;  // rows and columns of a block of seam strokes

  struct Interval {
    std::vector<Draws> draws;
    std::vector<std::vector<int>> lists;  // per band, the strokes its thread paints
    std::vector<int> seam;                // painted by the calling thread after the bands
    std::vector<size_t> slots;            // the first slot of each list, the seam's last
    int first = 0, count = 0;             // count 0: the run is over
    bool mark = false;                    // ends where the slider moves
    Canvas canvas{};
  };

  // The calling thread: draws an interval ahead, paints band 0 and the seam strokes, reports.
  void Lead(Random& rng, Slider& progress) {
    Drawing drawing = BeginDraw(0, intervals_[0]);
    EndDraw(rng, drawing);
    Release(0);
    for (int i = 0;; ++i) {
      Interval& now = intervals_[i % 2];
      Interval& next = intervals_[(i + 1) % 2];
      const auto start = Clock::now();
      const int following = now.first + now.count;
      if (following <= n_) {
        Drawing drawing = BeginDraw(following, next);
        PaintList(now, now.lists[0], now.slots[0], &rng, &drawing);
        EndDraw(rng, drawing);
      } else {
        PaintList(now, now.lists[0], now.slots[0]);
        next.count = 0;
      }
      const auto drawn = Clock::now();
      for (int b = 1; b < bands_; ++b) done_[b].WaitFor(i + 1);
      PaintList(now, now.seam, now.slots.back());
      Balance(Seconds(drawn - start), now);
      if (now.mark) {
        try {
          Report(now, progress);
        } catch (...) {
          stopped_ = true;
          released_.Raise(i + 2);
          throw;
        }
      }
      if (next.count == 0) {
        released_.Raise(i + 2);
        return;
      }
      Release(i + 1);
    }
  }

  // Another band's thread: paints its strokes of each interval once it is released.
  void Follow(int band) {
    for (int i = 0;; ++i) {
      released_.WaitFor(i + 1);
      if (stopped_) return;
      const Interval& now = intervals_[i % 2];
      if (now.count == 0) return;
      const auto start = Clock::now();
      PaintList(now, now.lists[static_cast<size_t>(band)], now.slots[static_cast<size_t>(band)]);
      seconds_[static_cast<size_t>(band)] = Seconds(Clock::now() - start);
      done_[band].Raise(i + 1);
    }
  }

  void Release(int i) {
    intervals_[i % 2].canvas = CanvasOf(target_);  // the window repaints only between marks
    released_.Raise(i + 1);
  }

  // Draws the strokes from `first` to the next mark and sorts them out by band.
  // Drawing an interval: its start, then its strokes one at a time (between strokes the calling
  // thread paints, so that the draws fill the time its painting waits for memory), then its end.
  // Nothing drawn depends on the paint.
  struct Drawing {
    Interval* iv = nullptr;
    int drawn = 0;
    int firstSize = 0;
    bool oneSize = false;
  };

  Drawing BeginDraw(int first, Interval& iv) {
    for (std::vector<int>& list : iv.lists) list.clear();
    iv.seam.clear();
    for (const size_t b : touched_) blocks_[b].clear();
    touched_.clear();
    seamReach_.clear();
    seamRows_ = {rows_, -1, 0, 0};
    SetEdges();
    iv.first = first;
    const int cap = std::min(n_, first + kMaxInterval - 1);
    const int last = exact_ ? NextMove(first, cap, shown_) : cap;
    const int value = slider_->ValueFor(last / strokesPerTick_);
    iv.mark = !exact_ || value != shown_;
    shown_ = value;
    iv.count = last - first + 1;
    // Sizes fall as k rises: one size for the whole interval, unless it holds a change.
    const int firstSize = SizeOf(Floor(first / strokesPerStage_));
    return {&iv, 0, firstSize, SizeOf(Floor(last / strokesPerStage_)) == firstSize};
  }

  // Draws up to `strokes` more strokes of the interval.
  void DrawSome(Random& rng, Drawing& drawing, int strokes) {
    Interval& iv = *drawing.iv;
    const int end = std::min(iv.count, drawing.drawn + strokes);
    for (int index = drawing.drawn; index < end; ++index) {
      const int k = iv.first + index;
      Draws& d = iv.draws[static_cast<size_t>(index)];
      DrawAhead(rng, rules_, w_, aspect_, d);
      d.size = drawing.oneSize ? drawing.firstSize : SizeOf(Floor(k / strokesPerStage_));
      Sort(ReachOf(d, k), index, iv);
    }
    drawing.drawn = end;
  }

  void EndDraw(Random& rng, Drawing& drawing) {
    DrawSome(rng, drawing, drawing.iv->count);
    Interval& iv = *drawing.iv;
    // Each thread's colours side by side in the table, not on cache lines another thread
    // writes: the interval's slots go to the bands' lists in turn, then to the seam strokes.
    size_t slot = static_cast<size_t>(iv.first);
    for (size_t b = 0; b < iv.lists.size(); ++b) {
      iv.slots[b] = slot;
      slot += iv.lists[b].size();
    }
    iv.slots.back() = slot;
  }

  // The first stroke from `first` to `last` whose mark moves the slider off `shown`, else `last`.
  // The slider's value only rises with k: the stroke is found from where it should be, then
  // checked stroke by stroke.
  int NextMove(int first, int last, int shown) const {
    const auto moves = [this, shown](int k) {
      return slider_->ValueFor(k / strokesPerTick_) != shown;
    };
    if (moves(first)) return first;
    const double guess = (shown + 0.5) * strokesPerTick_ - 2;
    int k =
        std::isfinite(guess) ? static_cast<int>(std::clamp(guess, 0.0 + first, 0.0 + last)) : first;
    while (k > first && moves(k)) --k;
    while (k < last && !moves(k + 1)) ++k;
    return k < last ? k + 1 : last;
  }

  // Moves the slider as the serial painter does over the interval's strokes: at each stroke
  // whose mark moves it, in order.
  void Report(const Interval& iv, Slider& progress) const {
    const int last = iv.first + iv.count - 1;
    for (int k = iv.first; k <= last; ++k) {
      k = NextMove(k, last, progress.Value());
      progress.SetValue(k / strokesPerTick_);
    }
  }

  void Sort(Reach r, int index, Interval& iv) {
    r.top = std::max(r.top, 0);
    r.bottom = std::min(r.bottom, rows_ - 1);
    const int band = BandOf(r.top);
    bool seam = band != BandOf(r.bottom);
    // The seam strokes so far are filed by blocks of rows and columns; a stroke looks only at
    // those of the blocks it reaches.
    const int top = r.top / kBlock, bottom = r.bottom / kBlock;
    const int left = std::max(r.left, 0) / kBlock, right = std::max(r.right, 0) / kBlock;
    if (!seam && r.bottom >= seamRows_.top && r.top <= seamRows_.bottom) {
      for (int y = top; y <= bottom && !seam; ++y) {
        for (int x = left; x <= right && !seam; ++x) {
          for (const int s : blocks_[Block(x, y)]) {
            if (seamReach_[static_cast<size_t>(s)].Meets(r)) {
              seam = true;
              break;
            }
          }
        }
      }
    }
    if (!seam) {
      iv.lists[static_cast<size_t>(band)].push_back(index);
      return;
    }
    iv.seam.push_back(index);
    const int s = static_cast<int>(seamReach_.size());
    seamReach_.push_back(r);
    seamRows_.top = std::min(seamRows_.top, r.top);
    seamRows_.bottom = std::max(seamRows_.bottom, r.bottom);
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) {
        std::vector<int>& block = blocks_[Block(x, y)];
        if (block.empty()) touched_.push_back(Block(x, y));
        block.push_back(s);
      }
    }
  }

  size_t Block(int x, int y) const { return static_cast<size_t>(y) * blocksAcross_ + x; }

  int BandOf(int row) const {
    int band = 0;
    while (band + 1 < bands_ && row >= edges_[static_cast<size_t>(band) + 1]) ++band;
    return band;
  }

  void SetEdges() {
    const int first = static_cast<int>(std::lround(firstRows_));
    edges_[0] = 0;
    for (int b = 1; b <= bands_; ++b) {
      edges_[static_cast<size_t>(b)] =
          bands_ == 1 ? rows_
                      : first + static_cast<int>(static_cast<int64_t>(rows_ - first) * (b - 1) /
                                                 (bands_ - 1));
    }
  }

  // Moves band 0's edge so that drawing and painting it takes the calling thread as long as the
  // slowest other band takes its thread, by half the rows the last interval says, so that one
  // uneven interval does not throw it far.
  void Balance(double own, const Interval& iv) {
    if (bands_ == 1 || iv.count < 64) return;
    double paint = own, slowest = 0;
    for (int b = 1; b < bands_; ++b) {
      paint += seconds_[static_cast<size_t>(b)];
      slowest = std::max(slowest, seconds_[static_cast<size_t>(b)]);
    }
    const double perRow = paint / rows_;
    if (perRow <= 0) return;
    const double rows = (slowest - own) / (perRow * (1 + 1.0 / (bands_ - 1)));
    const double even = static_cast<double>(rows_) / bands_;
    firstRows_ = std::clamp(firstRows_ + 0.5 * rows, 0.0, even);
  }

  // Paints the strokes of a list in their order, their colours from slot `slot` on; with
  // `drawing`, draws the strokes of that interval in between, in even steps.
  void PaintList(const Interval& iv, const std::vector<int>& list, size_t slot,
                 Random* rng = nullptr, Drawing* drawing = nullptr) {
    const size_t count = list.size();
    const int perStroke = drawing ? (drawing->iv->count + static_cast<int>(count)) /
                                        std::max(static_cast<int>(count), 1)
                                  : 0;
    for (size_t i = 0; i < std::min(count, static_cast<size_t>(kAhead)); ++i) {
      Prefetch(iv, list[i]);
    }
    for (size_t i = 0; i < count; ++i) {
      if (i + 3 * kAhead < count) {
        const char* ahead = reinterpret_cast<const char*>(&iv.draws[list[i + 3 * kAhead]]);
        __builtin_prefetch(ahead);
        __builtin_prefetch(ahead + sizeof(Draws) - 1);
      }
      if (i + kAhead < count) Prefetch(iv, list[i + kAhead]);
      if (i + 2 < count) PrefetchColour(iv.draws[static_cast<size_t>(list[i + 2])]);
      const int index = list[i];
      PaintOne(iv, iv.draws[static_cast<size_t>(index)], iv.first + index, slot + i);
      if (drawing) DrawSome(*rng, *drawing, perStroke);
    }
  }

  [[gnu::always_inline]] void Prefetch(const Interval& iv, int index) const {
    const Draws& d = iv.draws[static_cast<size_t>(index)];
    const size_t at = static_cast<size_t>(d.y) * stride_ + d.x;
    for (const int32_t* channel : channels_) __builtin_prefetch(channel + at);
    if (d.reTint) __builtin_prefetch(grid_.Row(0) + at);
    PrefetchRows(iv.canvas, d.x, d.y, iv.first + index, d.size, grid_.Height());
  }

  // The colour a re-tint will read, once its cell has arrived.
  [[gnu::always_inline]] void PrefetchColour(const Draws& d) const {
    if (!d.reTint) return;
    const PaintCell* entry = grid_.EntryOf(grid_.Row(0)[static_cast<size_t>(d.y) * stride_ + d.x]);
    if (entry) __builtin_prefetch(entry);
  }

  void PaintOne(const Interval& iv, const Draws& d, int k, size_t ownSlot) {
    const size_t at = static_cast<size_t>(d.y) * stride_ + d.x;
    double v[3];
    StrokeColour(rules_, d, channels_, grid_, grid_.Row(0), at, v);
    if (k == n_) lastG_ = v[1];
    if (v[0] + v[1] + v[2] == 0) return;
    const size_t slot = base_ + ownSlot;
    grid_.SetSlot(slot, TableColour(v));
    StrokeAt(iv.canvas, d.x, d.y, k, d.size, v[0], v[1], v[2], PaintGrid::SlotCode(slot));
  }

  using Clock = std::chrono::steady_clock;
  static double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

  const Rules rules_;
  const int32_t* const channels_[3];
  const int w_, n_;
  const double aspect_;
  StrokeCanvas target_;
  PaintGrid& grid_;
  const ptrdiff_t stride_;
  const double strokesPerStage_, strokesPerTick_;
  const int bands_, rows_;
  WorkerPool& pool_;
  Interval intervals_[2];
  Signal released_;                 // intervals the bands may paint
  std::unique_ptr<Signal[]> done_;  // per band: intervals it has painted
  std::vector<double> seconds_;     // per band: time it took to paint its last interval
  bool stopped_ = false;            // set before the release that ends the bands' work
  std::vector<int> edges_;          // first row of each band, then the rows' end
  double firstRows_ = 0;            // band 0's height, as balanced
  const size_t blocksAcross_;
  std::vector<std::vector<int>> blocks_;  // the interval's seam strokes, by the blocks they reach
  std::vector<size_t> touched_;           // blocks in use
  std::vector<Reach> seamReach_;          // the interval's seam strokes so far
  Reach seamRows_{};                      // the rows they reach, top to bottom
  const Slider* slider_ = nullptr;
  int shown_ = 0;  // the slider's value after the interval drawn last
  // Whether each mark is reported with exactly its strokes painted; else the marks of an
  // interval are reported after it, for a hook that does not look at the pad.
  bool exact_ = true;
  size_t base_ = 0;
  double lastG_ = 0;
};

}  // namespace

void DrawStroke(StrokeCanvas canvas, int x, int y, int k, int size, double r, double g, double b) {
  const double v[3] = {r, g, b};
  StrokeAt(CanvasOf(canvas), x, y, k, size, r, g, b, canvas.paint.Add(TableColour(v)));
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
  grid.Reserve(static_cast<size_t>(n) + 1);

  const int32_t* const channels[3] = {src.r.Row(0), src.g.Row(0), src.b.Row(0)};
  const uint32_t* const paint = grid.Row(0);
  const ptrdiff_t stride = target.paint.Width();  // every grid of a work state alike
  const double strokesPerStage = n / 100.0;
  const double strokesPerTick = n / 1000.0;

  constexpr int kAhead = 8;
  Draws ahead[kAhead];
  double v[3] = {};
  for (int first = 0; first <= n; first += kAhead) {
    const int count = std::min(kAhead, n - first + 1);
    for (int b = 0; b < count; ++b) {
      Draws& d = ahead[b];
      DrawAhead(rng, rules, w, aspect, d);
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
      const int size = SizeOf(Floor(k / strokesPerStage));
      if (v[0] + v[1] + v[2] != 0) {
        if (!drawn) canvas = CanvasOf(target);
        drawn = true;
        StrokeAt(canvas, d.x, d.y, k, size, v[0], v[1], v[2], grid.Add(TableColour(v)));
      }
      progress.SetValue(k / strokesPerTick);
    }
  }
  return v[1];
}

}  // namespace nb
