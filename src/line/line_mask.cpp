#include "line/line_mask.h"

#include <cmath>

namespace nb {

namespace {

void AfterRow(Session& s, int y, double progressWidth) {
  if (progressWidth > 0) {
    s.ShowRowProgress(y, progressWidth);
  } else {
    s.Tick();
  }
}

// Which grid a line type measures: SrcGray itself, or a channel's share of it.
enum class Measure { kNone, kGray, kShare };

Measure MeasureOf(const std::string& lineType, const WorkGrid<int32_t>** channel,
                  const WorkState& st) {
  const auto& types = LineTypes();
  if (lineType == types[0]) return Measure::kGray;
  const WorkGrid<int32_t>* grids[] = {&st.SrcR, &st.SrcG, &st.SrcB};
  for (int i = 0; i < 3; ++i) {
    if (lineType == types[i + 1]) {
      *channel = grids[i];
      return Measure::kShare;
    }
  }
  return Measure::kNone;
}

// Hits among the 3 x 3 neighbourhood of (x, y), the pixel itself included: cells that differ
// from it by at least t in a channel. Stops counting at limit.
inline int Hits(const int32_t* const r[3], const int32_t* const g[3], const int32_t* const b[3],
                int x, double t, int limit) {
  const double cr = r[1][x], cg = g[1][x], cb = b[1][x];
  int hits = 0;
  for (int dy = 0; dy < 3; ++dy) {
    for (int nx = x - 1; nx <= x + 1; ++nx) {
      if (std::abs(cr - r[dy][nx]) >= t || std::abs(cg - g[dy][nx]) >= t ||
          std::abs(cb - b[dy][nx]) >= t) {
        if (++hits >= limit) return hits;
      }
    }
  }
  return hits;
}

// Runs f(y, x, hits) for every pixel of rows and columns 1.. of the work area, rows outside.
template <class F>
void ForEachNeighbourhood(Session& s, int m, double density, double progressWidth, int limit, F f) {
  const WorkState& st = s.st;
  const double t = 100 - density;
  const int lastY = LastOf(s.Aspect() * m);
  for (int y = 1; y <= lastY; ++y) {
    const int32_t* r[3] = {st.SrcR.Row(y - 1), st.SrcR.Row(y), st.SrcR.Row(y + 1)};
    const int32_t* g[3] = {st.SrcG.Row(y - 1), st.SrcG.Row(y), st.SrcG.Row(y + 1)};
    const int32_t* b[3] = {st.SrcB.Row(y - 1), st.SrcB.Row(y), st.SrcB.Row(y + 1)};
    for (int x = 1; x <= m; ++x) f(y, x, Hits(r, g, b, x, t, limit));
    AfterRow(s, y, progressWidth);
  }
}

}  // namespace

void BuildLevelMap(Session& s, int m, const std::string& lineType, double high, double mid,
                   double low, double progressWidth) {
  WorkState& st = s.st;
  const WorkGrid<int32_t>* channel = nullptr;
  const Measure measure = MeasureOf(lineType, &channel, st);
  const int lastY = LastOf(s.Aspect() * m);
  for (int y = 0; y <= lastY; ++y) {
    if (measure != Measure::kNone) {
      const uint8_t* gray = st.SrcGray.Row(y);
      const int32_t* share = channel ? channel->Row(y) : nullptr;
      uint8_t* level = st.LevelMap.Row(y);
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
        s.Picture4.PSetAt(x, y, level[x] * 0x010101u);
      }
    }
    AfterRow(s, y, progressWidth);
  }
}

void MarkLevelChanges(Session& s, int m, double progressWidth) {
  WorkState& st = s.st;
  const int lastY = LastOf(s.Aspect() * m);
  for (int y = 1; y <= lastY; ++y) {
    const uint8_t* level = st.LevelMap.Row(y);
    const uint8_t* below = st.LevelMap.Row(y + 1);
    uint8_t* mask = st.LineMask.Row(y);
    for (int x = 1; x <= m; ++x) {
      if (level[x] != below[x] || level[x] != level[x + 1]) mask[x] = 1;
    }
    AfterRow(s, y, progressWidth);
  }
}

void MarkContours(Session& s, int m, double density, double progressWidth) {
  WorkState& st = s.st;
  ForEachNeighbourhood(s, m, density, progressWidth, 4, [&st](int y, int x, int hits) {
    if (hits >= 4) st.LineMask(x, y) = 1;
  });
}

double CountContourHits(Session& s, int m, double density, double progressWidth) {
  double count = 0;
  ForEachNeighbourhood(s, m, density, progressWidth, 9, [&count](int, int, int hits) {
    if (hits >= 4) count += hits - 3;
  });
  return count;
}

}  // namespace nb
