#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "surface/stroke_parts.h"

namespace nb::strokes {

namespace {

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
  BandedPainter(SourceView src, const Rules& rules, StrokeScale scale, int n, double aspect,
                StrokeCanvas target, WorkerPool& pool, Progress& progress)
      : rules_(rules),
        channels_{src.r.Row(0), src.g.Row(0), src.b.Row(0)},
        scale_(scale),
        n_(n),
        aspect_(aspect),
        target_(target),
        grid_(target.paint),
        stride_(target.paint.Width()),
        strokesPerStage_(n / 100.0),
        strokesPerTick_(n / static_cast<double>(progress.Total())),
        bands_(pool.Threads()),
        // The largest stroke reaches this far below the last row a centre may fall on.
        rows_(std::min(grid_.Height(),
                       static_cast<int>(Floor(aspect * scale.painted)) + scale.Reach() + 1)),
        pool_(pool),
        done_(new Signal[static_cast<size_t>(bands_)]),
        blocksAcross_(static_cast<size_t>((scale.painted + scale.Reach()) / kBlock + 1)),
        blocks_(blocksAcross_ * static_cast<size_t>(rows_ / kBlock + 1)),
        progress_(progress) {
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

  void Paint(Random& rng) {
    base_ = grid_.AddSlots(static_cast<size_t>(n_) + 1);
    exact_ = progress_.WatchesPainting();
    shown_ = progress_.Mark();
    pool_.Run([this, &rng](int part) {
      if (part == 0) {
        Lead(rng);
      } else {
        Follow(part);
      }
    });
  }

 private:
  // Strokes drawn ahead at most; an interval longer than this (a mark every 25,600 strokes at
  // 8192) is cut, without a report, into several.
  static constexpr int kMaxInterval = 8192;
  static constexpr size_t kAhead = 8;
  static constexpr int kBlock = 32;  // rows and columns of a block of seam strokes

  struct Interval {
    std::vector<Draws> draws;
    std::vector<std::vector<int>> lists;  // per band, the strokes its thread paints
    std::vector<int> seam;                // painted by the calling thread after the bands
    std::vector<size_t> slots;            // the first slot of each list, the seam's last
    int first = 0, count = 0;             // count 0: the run is over
    bool mark = false;                    // ends where the mark moves
    Canvas canvas{};
  };

  // The calling thread: draws an interval ahead, paints band 0 and the seam strokes, reports.
  void Lead(Random& rng) {
    Drawing drawing = BeginDraw(0, intervals_[0]);
    EndDraw(rng, drawing);
    Release(0);
    for (int i = 0;; ++i) {
      Interval& now = intervals_[i % 2];
      Interval& next = intervals_[(i + 1) % 2];
      const auto start = Clock::now();
      const int following = now.first + now.count;
      if (following <= n_) {
        Drawing ahead = BeginDraw(following, next);
        PaintList(now, now.lists[0], now.slots[0], &rng, &ahead);
        EndDraw(rng, ahead);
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
          Report(now);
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
    intervals_[i % 2].canvas = CanvasOf(target_, scale_);  // the window repaints only between marks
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
    const int value = progress_.MarkOf(last / strokesPerTick_);
    iv.mark = !exact_ || value != shown_;
    shown_ = value;
    iv.count = last - first + 1;
    // Sizes fall as k rises: one size for the whole interval, unless it holds a change.
    const int firstSize = scale_.Size(SizeOf(Floor(first / strokesPerStage_)));
    return {&iv, 0, firstSize, scale_.Size(SizeOf(Floor(last / strokesPerStage_))) == firstSize};
  }

  // Draws up to `strokes` more strokes of the interval.
  void DrawSome(Random& rng, Drawing& drawing, int strokes) {
    Interval& iv = *drawing.iv;
    const int end = std::min(iv.count, drawing.drawn + strokes);
    for (int index = drawing.drawn; index < end; ++index) {
      const int k = iv.first + index;
      Draws& d = iv.draws[static_cast<size_t>(index)];
      DrawAhead(rng, rules_, scale_, aspect_, d);
      d.size =
          drawing.oneSize ? drawing.firstSize : scale_.Size(SizeOf(Floor(k / strokesPerStage_)));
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

  // The first stroke from `first` to `last` whose mark differs from `shown`, else `last`.
  // The mark only rises with k: the stroke is found from where it should be, then
  // checked stroke by stroke.
  int NextMove(int first, int last, int shown) const {
    const auto moves = [this, shown](int k) {
      return progress_.MarkOf(k / strokesPerTick_) != shown;
    };
    if (moves(first)) return first;
    const double guess = (shown + 0.5) * strokesPerTick_ - 2;
    int k =
        std::isfinite(guess) ? static_cast<int>(std::clamp(guess, 0.0 + first, 0.0 + last)) : first;
    while (k > first && moves(k)) --k;
    while (k < last && !moves(k + 1)) ++k;
    return k < last ? k + 1 : last;
  }

  // Moves the progress as the serial painter does over the interval's strokes: at each stroke
  // whose mark moves it, in order.
  void Report(const Interval& iv) const {
    const int last = iv.first + iv.count - 1;
    for (int k = iv.first; k <= last; ++k) {
      k = NextMove(k, last, progress_.Mark());
      progress_.MoveTo(k / strokesPerTick_);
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
    for (size_t i = 0; i < std::min(count, kAhead); ++i) {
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
    if (v[0] + v[1] + v[2] == 0) return;
    const size_t slot = base_ + ownSlot;
    grid_.SetSlot(slot, TableColour(v));
    StrokeAt(iv.canvas, d.x, d.y, k, d.size, v[0], v[1], v[2], PaintGrid::SlotCode(slot));
  }

  using Clock = std::chrono::steady_clock;
  static double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

  const Rules rules_;
  const int32_t* const channels_[3];
  const StrokeScale scale_;
  const int n_;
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
  Progress& progress_;
  int shown_ = 0;  // the mark after the interval drawn last
  // Whether each mark is reported with exactly its strokes painted; else the marks of an
  // interval are reported after it, for a hook that does not look at the pad.
  bool exact_ = true;
  size_t base_ = 0;
};

}  // namespace

void PaintInBands(SourceView src, const Rules& rules, StrokeScale scale, int n, double aspect,
                  StrokeCanvas target, WorkerPool& pool, Random& rng, Progress& progress) {
  BandedPainter(src, rules, scale, n, aspect, target, pool, progress).Paint(rng);
}

}  // namespace nb::strokes
