#include "line/line_mask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "test_support.h"

namespace nb {
namespace {

// Aspect 0.75 at pad scale: rows 0..383 and columns 0..511 are worked, 0..388 and 0..516 read.
constexpr int kLastRow = 383;

struct Colour {
  int r, g, b;
};

// A session at Aspect 0.75 whose source grids are then written by hand.
struct HandFilled {
  test::Fixture f;
  HandFilled() { EXPECT_TRUE(f.Choose("p.bmp", test::Uniform(4, 3, 0, 0, 0))); }
  Session& s() { return f.s(); }

  void FillSource(const std::function<Colour(int, int)>& colour) {
    WorkState& st = s().st;
    for (int y = 0; y <= 388; ++y) {
      for (int x = 0; x <= 516; ++x) {
        const Colour c = colour(x, y);
        st.SrcR(x, y) = c.r;
        st.SrcG(x, y) = c.g;
        st.SrcB(x, y) = c.b;
        st.SrcGray(x, y) = static_cast<uint8_t>((int64_t{c.r} + c.g + c.b) / 3);
      }
    }
  }
  void ZeroMasks() {
    s().st.LineMask.Fill(WorkGrid<int>::kWidth - 1, WorkGrid<int>::kHeight - 1, 0);
    s().st.LevelMap.Fill(WorkGrid<int>::kWidth - 1, WorkGrid<int>::kHeight - 1, 0);
  }
  // The operations over the pad's work area of this session's grids.
  Area Pad() { return AreaOf(s().Aspect(), 511); }
  void BuildLevels(const std::string& type, double high, double mid, double low) {
    WorkState& st = s().st;
    BuildLevelMap(st.Source(), LineTypeOf(type), high, mid, low, Pad(), st.LevelMap, s().Picture4,
                  s().Rows(0));
  }
  void LevelChanges() { MarkLevelChanges(s().st.LevelMap, Pad(), s().st.LineMask, s().Rows(0)); }
  void Contours(double density, double divisor) {
    MarkContours(s().st.Source(), density, Pad(), s().st.LineMask, s().Rows(divisor));
  }
  double Count(double density, double divisor) {
    return CountContourHits(s().st.Source(), density, Pad(), s().Rows(divisor));
  }
  int MaskCount() {
    int n = 0;
    for (int y = 0; y < WorkGrid<int>::kHeight; ++y)
      for (int x = 0; x < WorkGrid<int>::kWidth; ++x) n += s().st.LineMask(x, y);
    return n;
  }
};

uint32_t GreyOf(int level) { return static_cast<uint32_t>(level) * 0x010101u; }

TEST(BuildLevelMap, LastTestThatHoldsWinsWhateverTheBoundaryOrder) {
  struct Case {
    double high, mid, low;
    int v, level;
  } cases[] = {
      // Ordered boundaries: four bands.
      {200, 100, 50, 200, 255},
      {200, 100, 50, 199, 160},
      {200, 100, 50, 100, 160},
      {200, 100, 50, 50, 80},
      {200, 100, 50, 49, 0},
      // Only the high boundary: 255 from it, 160 below.
      {128, 0, 0, 128, 255},
      {128, 0, 0, 127, 160},
      {128, 0, 0, 0, 160},
      // Middle above high: the high boundary has no effect.
      {100, 150, 0, 150, 255},
      {100, 150, 0, 149, 80},
      {100, 150, 0, 100, 80},
      {100, 150, 0, 0, 80},
      // Low above middle: level 80 never occurs.
      {200, 50, 100, 200, 255},
      {200, 50, 100, 100, 160},
      {200, 50, 100, 99, 0},
      {200, 50, 100, 50, 0},
  };
  HandFilled h;
  h.FillSource([](int x, int) { return Colour{x % 256, x % 256, x % 256}; });
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.high << "/" << c.mid << "/" << c.low << " v=" << c.v);
    h.ZeroMasks();
    h.BuildLevels("線描", c.high, c.mid, c.low);
    EXPECT_EQ(h.s().st.LevelMap(c.v, 7), c.level);
    EXPECT_EQ(h.s().Picture4.PointAt(c.v, 7), GreyOf(c.level)) << "preview";
  }
}

TEST(BuildLevelMap, ShareTypesMeasureAChannelAgainstTheBrightness) {
  struct Case {
    const char* type;
    Colour c;
    double high;
    int level;
  } cases[] = {
      {"線描・赤", {255, 0, 0}, 252, 255},  // 84 x 255 / 85
      {"線描・赤", {255, 0, 0}, 253, 160},
      {"線描・緑", {255, 0, 0}, 1, 160},
      {"線描・青", {90, 90, 90}, 84, 255},  // neutral grey
      {"線描・青", {90, 90, 90}, 84.5, 160},
      // Black is skipped: it keeps level 0 and is plotted black.
      {"線描・赤", {0, 0, 0}, 1, 0},
      {"線描・赤", {2, 0, 0}, 1, 0},
      {"線描", {0, 0, 0}, 1, 160},
  };
  HandFilled h;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.c.r << "," << c.c.g << "," << c.c.b);
    h.FillSource([&](int, int) { return c.c; });
    h.ZeroMasks();
    h.s().Picture4.Cls();
    h.BuildLevels(c.type, c.high, 0, 0);
    EXPECT_EQ(h.s().st.LevelMap(10, 10), c.level);
    EXPECT_EQ(h.s().Picture4.PointAt(10, 10), GreyOf(c.level)) << "preview";
  }
}

TEST(BuildLevelMap, OtherTextClassesAndPlotsNothing) {
  HandFilled h;
  h.FillSource([](int, int) { return Colour{200, 200, 200}; });
  for (const char* type : {"線描・黄", "", " 線描"}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(LineTypeOf(type), LineType::kNone);
    h.ZeroMasks();
    h.BuildLevels(type, 100, 0, 0);
    EXPECT_EQ(h.s().st.LevelMap(10, 10), 0);
    EXPECT_EQ(h.s().Picture4.PointAt(10, 10), kWhite);
  }
}

TEST(MarkLevelChanges, MarksTheCellBeforeEachChangeRightOrBelow) {
  HandFilled h;
  h.ZeroMasks();
  WorkState& st = h.s().st;
  // A bright block from (100, 50) to the end of the work area.
  for (int y = 50; y <= kLastRow; ++y)
    for (int x = 100; x <= 511; ++x) st.LevelMap(x, y) = 255;
  st.LevelMap(0, 10) = 80;  // column 0 and row 0 are never tested
  st.LevelMap(10, 0) = 80;
  h.LevelChanges();
  struct Case {
    int x, y, mask;
  } cases[] = {
      {99, 60, 1},         // right neighbour differs
      {200, 49, 1},        // lower neighbour differs
      {511, 60, 1},        // column 512 lies outside the map and holds 0
      {200, kLastRow, 1},  // so does row 384
      {100, 60, 0},        // inside the block
      {99, 49, 0},         // only diagonal to the block
      {0, 10, 0},         {10, 0, 0}, {1, 10, 0}, {10, 1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(st.LineMask(c.x, c.y), c.mask) << c.x << "," << c.y;
}

TEST(MarkContours, NeedsFourDifferingCellsOfNine) {
  // The eight neighbours of P = (20, 20) in the order they are visited.
  const int nx[] = {19, 20, 21, 19, 21, 19, 20, 21};
  const int ny[] = {19, 19, 19, 20, 20, 21, 21, 21};
  HandFilled h;
  for (int k = 0; k <= 8; ++k) {
    SCOPED_TRACE(testing::Message() << k << " neighbours differ");
    h.FillSource([](int, int) { return Colour{0, 0, 0}; });
    for (int i = 0; i < k; ++i) h.s().st.SrcR(nx[i], ny[i]) = 15;
    h.ZeroMasks();
    h.Contours(85, 0);
    EXPECT_EQ(h.s().st.LineMask(20, 20), k >= 4 ? 1 : 0);
  }
}

TEST(MarkContours, ThresholdIs100MinusDensityInAnyChannel) {
  // A one-pixel stripe at column 100 on a background of (20, 20, 20): the stripe pixel differs
  // from six cells, its neighbours only from three.
  struct Case {
    double density;
    Colour stripe;
    bool marked;
  } cases[] = {
      {85, {35, 20, 20}, true}, {85, {34, 20, 20}, false}, {85, {20, 35, 20}, true},
      {85, {20, 20, 5}, true},  {50, {20, 20, 70}, true},  {50, {20, 20, 69}, false},
      {0, {120, 20, 20}, true}, {0, {119, 20, 20}, false}, {0, {20, 120, 20}, true},
  };
  HandFilled h;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.density << ": " << c.stripe.r << "," << c.stripe.g << "," << c.stripe.b);
    h.FillSource([&](int x, int) { return x == 100 ? c.stripe : Colour{20, 20, 20}; });
    h.ZeroMasks();
    h.Contours(c.density, 0);
    EXPECT_EQ(h.s().st.LineMask(100, 10), c.marked ? 1 : 0);
    EXPECT_EQ(h.s().st.LineMask(99, 10), 0);
    EXPECT_EQ(h.s().st.LineMask(101, 10), 0);
    EXPECT_EQ(h.s().st.LineMask(100, 0), 0) << "row 0 is never tested";
    EXPECT_EQ(h.MaskCount(), c.marked ? kLastRow : 0);
  }
}

TEST(MarkContours, UniformPictureHasContoursOnlyAtDensity100) {
  struct Case {
    double density;
    int marks;
  } cases[] = {{0, 0}, {85, 0}, {99, 0}, {99.5, 0}, {100, kLastRow * 511}};
  HandFilled h;
  h.FillSource([](int, int) { return Colour{90, 120, 30}; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.density);
    h.ZeroMasks();
    h.Contours(c.density, 0);
    EXPECT_EQ(h.MaskCount(), c.marks);
    if (c.marks > 0) {
      EXPECT_EQ(h.s().st.LineMask(1, 1), 1);
      EXPECT_EQ(h.s().st.LineMask(511, kLastRow), 1);
      EXPECT_EQ(h.s().st.LineMask(0, 1), 0);
      EXPECT_EQ(h.s().st.LineMask(1, 0), 0);
      EXPECT_EQ(h.s().st.LineMask(512, 1), 0);
      EXPECT_EQ(h.s().st.LineMask(1, kLastRow + 1), 0);
    }
  }
}

TEST(MarkContours, ProgressEndsShortOfTheSliderEnd) {
  HandFilled h;
  h.Contours(85, 516);
  EXPECT_EQ(h.s().panel.HScroll2.Value(), 506);  // 383 x 511 / (0.75 x 516) = 505.7
}

TEST(CountContourHits, AddsTheHitsFromTheFourthOn) {
  struct Case {
    const char* name;
    std::function<Colour(int, int)> colour;
    double count;
  } cases[] = {
      {"uniform",
       [](int, int) {
         return Colour{30, 30, 30};
       },
       0},
      // Stripe pixels have 6 hits (3 each), their neighbours 3 (none).
      {"stripe",
       [](int x, int) {
         return Colour{x == 100 ? 30 : 0, 0, 0};
       },
       3.0 * kLastRow},
      {"29 apart",
       [](int x, int) {
         return Colour{x == 100 ? 29 : 0, 0, 0};
       },
       0},
      // The four cells beside each pixel differ: 4 hits.
      {"checkerboard",
       [](int x, int y) {
         return Colour{0, (x + y) % 2 * 30, 0};
       },
       1.0 * kLastRow * 511},
      // All eight neighbours differ: 8 hits, the most a pixel can add.
      {"nine colours",
       [](int x, int y) {
         return Colour{0, 0, 30 * (x % 3 + 3 * (y % 3))};
       },
       5.0 * kLastRow * 511},
  };
  HandFilled h;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h.FillSource(c.colour);
    h.ZeroMasks();
    EXPECT_EQ(h.Count(70, 516), c.count);
    EXPECT_EQ(h.MaskCount(), 0) << "writes no mask";
  }
}

}  // namespace
}  // namespace nb

namespace nb {
namespace {

// The contour test cell by cell, as written down: the reference for the shared-pair pass.
int PlainHits(const WorkState& st, int x, int y, double t) {
  int hits = 0;
  for (int dy = 0; dy <= 2; ++dy) {
    for (int dx = 0; dx <= 2; ++dx) {
      const int nx = x - 1 + dx, ny = y - 1 + dy;
      if (std::abs(static_cast<double>(st.SrcR(x, y)) - st.SrcR(nx, ny)) >= t ||
          std::abs(static_cast<double>(st.SrcG(x, y)) - st.SrcG(nx, ny)) >= t ||
          std::abs(static_cast<double>(st.SrcB(x, y)) - st.SrcB(nx, ny)) >= t) {
        ++hits;
      }
    }
  }
  return hits;
}

TEST(MarkContours, MatchesTheCellByCellTestOnNoisyPictures) {
  // Noise with steps of every size, channels beyond 0..255 as saturation leaves them (seed 3:
  // anywhere in 32 bits), and densities that give fractional, zero, negative and out-of-range
  // thresholds, and thresholds about the largest distance of two 32-bit channels.
  constexpr double kFar = 4294967295.0;  // INT32_MAX - INT32_MIN
  const double densities[] = {0,   30.5,   70,        85,        99.5,       100,
                              250, -1e300, 0.0 / 0.0, 100 - 3e9, 100 - kFar, 100 - kFar - 1};
  for (int seed = 0; seed < 4; ++seed) {
    HandFilled h;
    uint32_t state = 12345u + seed;
    auto next = [&state](int span) {
      state = state * 1664525u + 1013904223u;
      return static_cast<int>((state >> 8) % static_cast<uint32_t>(span));
    };
    const int spread = seed == 2 ? 1 << 30 : 300;
    auto any32 = [&state] {
      state = state * 1664525u + 1013904223u;
      // Mostly the two ends, where a distance needs all 32 bits.
      return static_cast<int32_t>(
          (state >> 16) % 3 == 0 ? state : (state >> 20 & 1 ? 0x7FFFFFFFu : 0x80000000u));
    };
    h.FillSource([&](int, int) {
      if (seed == 3) return Colour{any32(), any32(), any32()};
      return Colour{next(spread) - (seed == 2 ? spread / 2 : 0), next(spread), next(spread)};
    });
    for (double density : densities) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " density " << density);
      h.ZeroMasks();
      h.Contours(density, 516);
      double count = 0;
      int mismatches = 0;
      for (int y = 1; y <= kLastRow; ++y) {
        for (int x = 1; x <= 511; ++x) {
          const int hits = PlainHits(h.s().st, x, y, 100 - density);
          mismatches += (hits >= 4) != (h.s().st.LineMask(x, y) == 1);
          if (hits >= 4) count += hits - 3;
        }
      }
      EXPECT_EQ(mismatches, 0);
      EXPECT_EQ(h.Count(density, 516), count);
    }
  }
}

// Shared out among threads where nothing watches the pad, the rows go in runs, each comparing
// its first row's upper pair afresh: the marks and the count are those of one thread.
TEST(MarkContours, SharedOutAmongThreadsMarksAsOneThreadDoes) {
  HandFilled one, three;
  three.f.services.watchesPainting = false;
  three.s().SetThreads(3);
  const auto noise = [](int x, int y) {
    const auto at = [x, y](uint32_t salt) {
      uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
                   salt * 83492791u;
      h ^= h >> 13;
      h *= 0x5bd1e995u;
      return static_cast<int>((h ^ h >> 15) % 300u);
    };
    return Colour{at(1), at(2), at(3)};
  };
  one.FillSource(noise);
  three.FillSource(noise);
  for (const double density : {0.0, 70.0, 85.0, 100.0}) {
    SCOPED_TRACE(density);
    one.ZeroMasks();
    three.ZeroMasks();
    one.Contours(density, 516);
    three.Contours(density, 516);
    int differing = 0;
    for (int y = 0; y <= kLastRow + 1; ++y) {
      for (int x = 0; x <= 512; ++x) {
        differing += one.s().st.LineMask(x, y) != three.s().st.LineMask(x, y);
      }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(three.Count(density, 516), one.Count(density, 516));
    EXPECT_EQ(three.s().panel.HScroll2.Value(), one.s().panel.HScroll2.Value());
  }
}

}  // namespace
}  // namespace nb
