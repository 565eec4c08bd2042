#include "line/line_mask.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

namespace nb {

namespace {

// Which grid a line type measures: SrcGray itself, or a channel's share of it.
enum class Measure { kNone, kGray, kShare };

Measure MeasureOf(LineType type, const WorkGrid<int32_t>** channel, SourceView src) {
  switch (type) {
    case LineType::kGray:
      return Measure::kGray;
    case LineType::kRed:
      *channel = &src.r;
      return Measure::kShare;
    case LineType::kGreen:
      *channel = &src.g;
      return Measure::kShare;
    case LineType::kBlue:
      *channel = &src.b;
      return Measure::kShare;
    case LineType::kNone:
      break;
  }
  return Measure::kNone;
}

// Whether two pixels differ by at least t in a channel. Sources are whole numbers, so the
// test is made on whole numbers against t rounded up; two 32-bit sources lie at most 2^32 - 1
// apart, a distance an unsigned 32-bit number holds exactly.
class Difference {
 public:
  explicit Difference(double t)
      : always_(t <= 0),
        never_(!(t <= 0) && !(t <= 4294967295.0)),  // NaN or beyond any distance
        at_least_(always_ || never_ ? 0 : static_cast<uint32_t>(std::ceil(t))) {}
  bool Always() const { return always_; }
  bool Never() const { return never_; }

  /// d[x] = 1 where (x + a, row a) and (x + b, row b) differ, for x = 0..last.
  void Row(const int32_t* const a[3], int ax, const int32_t* const b[3], int bx, int last,
           uint8_t* __restrict d) const {
    for (int x = 0; x <= last; ++x) {
      uint8_t hit = 0;
      for (int c = 0; c < 3; ++c) {
        const int32_t p = a[c][x + ax], q = b[c][x + bx];
        const uint32_t distance =
            static_cast<uint32_t>(std::max(p, q)) - static_cast<uint32_t>(std::min(p, q));
        hit |= static_cast<uint8_t>(distance >= at_least_);
      }
      d[x] = hit;
    }
  }

 private:
  bool always_, never_;
  uint32_t at_least_;
};

// Runs f(y, hits) for rows 1.. of the work area, hits[x] (x = 1..m) being the cells of the
// 3 x 3 neighbourhood of (x, y), itself included, that differ from it by at least
// 100 - density in a channel. Each pair of neighbours is compared once and the result shared
// by both rows; shared out among threads, each run of rows compares its first row's upper pair
// afresh. f may run on any thread, a row's hits being its own.
template <class F>
void ForEachNeighbourhood(SourceView src, double density, Area area, const RowProgress& progress,
                          F f) {
  const Difference differ(100 - density);
  const int m = area.lastX;
  auto rows = [&src](int y) {
    return std::array<const int32_t*, 3>{src.r.Row(y), src.g.Row(y), src.b.Row(y)};
  };
  progress.ForRuns(1, area.lastY, 32, [&](int from, int to, auto after) {
    if (from > to) return;
    // Relations of row y to its right neighbour (across), to the row below (down), to the
    // lower right (fall) and of the right neighbour to the lower left (rise).
    std::vector<uint8_t> across(m + 2), down[2], fall[2], rise[2], hits(m + 1);
    for (int i = 0; i < 2; ++i) {
      down[i].resize(m + 2);
      fall[i].resize(m + 2);
      rise[i].resize(m + 2);
    }
    auto pairOfRows = [&](int y, int slot) {
      const auto upper = rows(y), lower = rows(y + 1);
      differ.Row(upper.data(), 0, lower.data(), 0, m + 1, down[slot].data());
      differ.Row(upper.data(), 0, lower.data(), 1, m, fall[slot].data());
      differ.Row(upper.data(), 1, lower.data(), 0, m, rise[slot].data());
    };
    if (differ.Always()) std::fill(hits.begin(), hits.end(), uint8_t{9});
    if (!differ.Always() && !differ.Never()) pairOfRows(from - 1, (from - 1) % 2);
    for (int y = from; y <= to; ++y) {
      if (differ.Always()) {
        f(y, hits.data());
      } else if (!differ.Never()) {
        const int above = (y - 1) % 2, here = y % 2;
        pairOfRows(y, here);
        const auto row = rows(y);
        differ.Row(row.data(), 0, row.data(), 1, m, across.data());
        const uint8_t *dA = down[above].data(), *dH = down[here].data();
        const uint8_t *fA = fall[above].data(), *fH = fall[here].data();
        const uint8_t *rA = rise[above].data(), *rH = rise[here].data();
        const uint8_t* a = across.data();
        uint8_t* __restrict h = hits.data();
        for (int x = 1; x <= m; ++x) {
          h[x] = a[x - 1] + a[x] + dA[x] + dH[x] + fA[x - 1] + fH[x] + rA[x] + rH[x - 1];
        }
        f(y, hits.data());
      }
      after(y);
    }
  });
}

}  // namespace

void BuildLevelMap(SourceView src, LineType type, double high, double mid, double low, Area area,
                   WorkGrid<uint8_t>& levels, Surface& pad, const RowProgress& progress) {
  const WorkGrid<int32_t>* channel = nullptr;
  const Measure measure = MeasureOf(type, &channel, src);
  const int m = area.lastX;
  uint32_t* const pixels = measure != Measure::kNone ? pad.RowsTarget(area.lastY) : nullptr;
  const int width = pad.Width(), height = pad.Height();
  progress.ForRows(0, area.lastY, [&](int y) {
    if (measure == Measure::kNone) return;
    const uint8_t* gray = src.gray.Row(y);
    const int32_t* share = channel ? channel->Row(y) : nullptr;
    uint8_t* level = levels.Row(y);
    for (int x = 0; x <= m; ++x) {
      const bool skip = measure == Measure::kShare && gray[x] == 0;
      if (!skip) {
        const double v =
            measure == Measure::kGray ? static_cast<double>(gray[x]) : 84.0 * share[x] / gray[x];
        // Each test that holds overwrites the one before; nothing orders the boundaries.
        uint8_t l = level[x];
        if (v >= high) l = 255;
        if (v >= mid && v < high) l = 160;
        if (v >= low && v < mid) l = 80;
        if (v < low) l = 0;
        level[x] = l;
      }
    }
    if (pixels && y < height) {
      uint32_t* row = pixels + static_cast<size_t>(y) * width;
      for (int x = 0; x <= std::min(m, width - 1); ++x) row[x] = level[x] * 0x010101u;
      pad.Changed();
    }
  });
}

void MarkLevelChanges(const WorkGrid<uint8_t>& levels, Area area, WorkGrid<uint8_t>& mask,
                      const RowProgress& progress) {
  const int m = area.lastX;
  progress.ForRows(1, area.lastY, [&](int y) {
    const uint8_t* level = levels.Row(y);
    const uint8_t* below = levels.Row(y + 1);
    uint8_t* row = mask.Row(y);
    for (int x = 1; x <= m; ++x) {
      if (level[x] != below[x] || level[x] != level[x + 1]) row[x] = 1;
    }
  });
}

void MarkContours(SourceView src, double density, Area area, WorkGrid<uint8_t>& mask,
                  const RowProgress& progress) {
  const int m = area.lastX;
  ForEachNeighbourhood(src, density, area, progress, [&mask, m](int y, const uint8_t* hits) {
    uint8_t* __restrict row = mask.Row(y);
    for (int x = 1; x <= m; ++x) row[x] = hits[x] >= 4 ? 1 : row[x];
  });
}

double CountContourHits(SourceView src, double density, Area area, const RowProgress& progress) {
  // Whole numbers: the sum is exact in any order.
  std::atomic<int64_t> count{0};
  const int m = area.lastX;
  ForEachNeighbourhood(src, density, area, progress, [&count, m](int, const uint8_t* hits) {
    int64_t row = 0;
    for (int x = 1; x <= m; ++x) row += hits[x] >= 4 ? hits[x] - 3 : 0;
    count.fetch_add(row, std::memory_order_relaxed);
  });
  return static_cast<double>(count.load());
}

}  // namespace nb
