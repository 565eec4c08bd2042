/*
 * Checks the stroke painter against PlainPaintStrokes, a loop that follows the rules literally:
 * two Scenes set up and seeded alike must end with the same slider changes, grid cells, pad pixels
 * and number of random draws. Further tests pin single behaviours: the draws taken per stroke,
 * strokes never touching row 0, column 0 or line pixels, black strokes plotting nothing, the cap
 * above 256, the two-block shape DrawStroke paints, where a line stops it, and grid writes past
 * the pad's edge.
 */
#include "surface/paint_strokes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <utility>

#include "surface/scene.h"

namespace nb {
namespace {

using test::Rgb;
using test::Scatter;
using test::Scene;
using test::StrokeSettings;

// The pad is filled with this marker colour, so any pixel that differs from it was painted.
constexpr uint32_t kUnpainted = 1 + (2 << 8) + (3 << 16);

// The stroke painter as plainly as its rules read: every control read again at every stroke,
// every cell through the grids' (x, y), every plot through PSet.
void PlainPaintStrokes(Session& s, int W, int N, StrokeRules rules) {
  WorkState& st = s.st;
  ControlPanel& p = s.panel;
  const double aspect = *st.Aspect;
  PaintChannel* paint[3] = {&st.PaintR, &st.PaintG, &st.PaintB};
  // Zeros the three grids over columns 0..W-1 and rows up to aspect × (W-1); for W = 512 at aspect
  // 0.75 that is rows 0..383.
  for (int y = 0; y <= aspect * (W - 1); ++y) {
    for (int x = 0; x <= W - 1; ++x) {
      for (auto* g : paint) (*g)(x, y) = 0;
    }
  }
  // k runs 0..N inclusive, so there are N + 1 strokes; N = 999 paints 1000.
  for (int k = 0; k <= N; ++k) {
    const double r1 = s.Rnd();
    // r1 and r2 place the centre: x in 0..W-1, and y from 0 up to 383 for W = 512 at aspect 0.75.
    const int x = static_cast<int>(std::floor(W * r1));
    const double r2 = s.Rnd();
    const int y = static_cast<int>(std::floor(aspect * (W * r2)));
    double v[3] = {static_cast<double>(st.SrcR(x, y)), static_cast<double>(st.SrcG(x, y)),
                   static_cast<double>(st.SrcB(x, y))};
    const std::string type = p.Combo1.Text();
    const double F[3] = {st.SurfaceFactorR, st.SurfaceFactorG, st.SurfaceFactorB};
    const double P[3] = {ValueOf(p.Text27.Text()), ValueOf(p.Text28.Text()),
                         ValueOf(p.Text29.Text())};
    // Under surface-type rules, only the three known types take the re-tint draw r0. Above
    // density/10, each channel is rebuilt from the paint already in the grid, so the colour step
    // that follows lands near that paint. Density 10 gives a threshold of 1, which r0 never
    // passes.
    if (rules == StrokeRules::SurfaceType) {
      if (type == "乗除" || type == "加減" || type == "乱数") {
        const double r0 = s.Rnd();
        if (r0 > ValueOf(p.Text35.Text()) / 10) {
          for (int c = 0; c < 3; ++c) {
            const double painted = (*paint[c])(x, y);
            if (type == "乗除") {
              if (F[c] != 0) {
                const double r = s.Rnd();
                // Dividing by F times the jitter 1 - r/30 makes the colour step below give painted
                // / (1 - r/30), up to about 3.4% brighter; a factor of 0 takes no draw.
                v[c] = painted / (F[c] * (1 - r / 30));
              }
            } else if (type == "加減") {
              if (painted != 0) {
                // This undoes the additive step below, so the stroke returns to the painted value.
                v[c] = painted + 250 - P[c] / 2;
                if (v[c] < 0) v[c] = 0;
              }
            } else if (!(F[c] == 0 || painted > 253 || painted == 0)) {
              v[c] = painted / F[c];
            }
          }
        }
      }
      if (type == "乗除") {
        for (int c = 0; c < 3; ++c) v[c] = F[c] * v[c];
      } else if (type == "加減") {
        for (int c = 0; c < 3; ++c) {
          v[c] = v[c] - 250 + P[c] / 2;
          if (v[c] < 0) v[c] = 0;
        }
      } else if (type == "乱数") {
        // The random term is floor(r × width) - width/2, with width half of Text36: for "121",
        // width is 60.5, so each channel moves by -30.25 to 29.75, with one draw per channel.
        const double randomWidth = ValueOf(p.Text36.Text()) / 2;
        for (int c = 0; c < 3; ++c) {
          const double r = s.Rnd();
          v[c] = F[c] * v[c] + std::floor(r * randomWidth) - randomWidth / 2;
        }
      }
    } else {
      // Auto rules always take r0 whatever the type, re-tint above a fixed 0.2, and only the
      // multiplicative type then scales by the factor.
      const double r0 = s.Rnd();
      if (r0 > 0.2) {
        for (int c = 0; c < 3; ++c) {
          if (F[c] != 0) {
            const double r = s.Rnd();
            v[c] = (*paint[c])(x, y) / (F[c] * (1 - r / 30));
          }
        }
      }
      if (type == "乗除") {
        for (int c = 0; c < 3; ++c) v[c] = F[c] * v[c];
      }
    }
    for (double& c : v) {
      // Only values above 256 are capped to 255, so 256 itself passes through unchanged.
      if (c > 256) c = 255;
    }
    for (double& c : v) {
      if (c < 0) c = 0;
    }

    // stage is the percentage of the run done, and the stroke size falls 8, 6, 4, 3, 2, 1 at
    // stages 0, 1, 2, 4, 6 and 16. For N = 100000, k below 1000 paints size 8 and k from 16000 on
    // paints size 1. With N = 0 the division is 0/0, stage is NaN and L stays 0.
    const double stage = std::floor(k / (N / 100.0));
    int L = 0;
    if (stage >= 0) L = 8;
    if (stage >= 1) L = 6;
    if (stage >= 2) L = 4;
    if (stage >= 4) L = 3;
    if (stage >= 6) L = 2;
    if (stage >= 16) L = 1;

    // Even strokes are wide, running along x with rows stepping in y; odd strokes are the same
    // shape transposed.
    const bool wide = k / 2.0 == std::floor(k / 2.0);
    if (v[0] + v[1] + v[2] != 0) {
      // Two blocks of L+1 rows by 2L+1 pixels, one running forwards and one backwards from the
      // shared centre: 2(L+1)(2L+1) - 1 pixels, which is 305 for L = 8.
      for (int j = 0; j <= L; ++j) {
        for (int i = 0; i <= 2 * L; ++i) {
          // Every coordinate must be positive, so row 0 and column 0 are never painted.
          if (x + j > 0 && x + i > 0 && y + j > 0 && y + i > 0) {
            // Both the cell and its mirror with i and j swapped are checked, and the break ends
            // row j on both sides, including the backward half still to come.
            if (st.LineMask(x + j, y + i) == 1 || st.LineMask(x + i, y + j) == 1) break;
            const int tx = wide ? x + i : x + j, ty = wide ? y + j : y + i;
            // Each row outward adds j to every channel, and the grids keep that sum uncapped.
            s.Picture4.PSet(tx, ty, RGB(v[0] + j, v[1] + j, v[2] + j));
            for (int c = 0; c < 3; ++c) (*paint[c])(tx, ty) = v[c] + j;
          }
          if (x - j > 0 && x - i > 0 && y - j > 0 && y - i > 0) {
            if (st.LineMask(x - j, y - i) == 1 || st.LineMask(x - i, y - j) == 1) break;
            const int tx = wide ? x - i : x - j, ty = wide ? y - j : y - i;
            s.Picture4.PSet(tx, ty, RGB(v[0] + j, v[1] + j, v[2] + j));
            for (int c = 0; c < 3; ++c) (*paint[c])(tx, ty) = v[c] + j;
          }
        }
      }
    }
    // The slider goes to k/(N/1000), so the last stroke, k = N, leaves it at 1000.
    p.HScroll4.SetValue(k / (N / 1000.0));
  }
}

// The stroke run as the commands make it: settings read from the panel and the work state.
void RunStrokes(Session& s, int w, int n, StrokeRules rules) {
  // Settings are read from the panel and the work state once, before the run.
  PaintSessionStrokes(s, ReadSurfaceSettings(s.panel, s.st), rules, w, n);
}

class PaintStrokesMatchesThePlainLoop : public testing::TestWithParam<StrokeSettings> {};

TEST_P(PaintStrokesMatchesThePlainLoop, OnABusyPicture) {
  const StrokeSettings& c = GetParam();
  Scene fast(c.pictureWidth, c.pictureHeight), plain(c.pictureWidth, c.pictureHeight);
  for (Scene* scene : {&fast, &plain}) {
    scene->SetUpBusyPicture(kUnpainted);
    scene->Set(c);
    scene->s().Rng().Seed(2024);
  }
  // Every value the stroke slider takes, as the window's Change events see them.
  std::vector<int> changes[2];
  for (int i : {0, 1}) {
    Session& s = (i == 0 ? fast : plain).s();
    // Records the stroke slider's values, then calls the hook already installed so the scene's own
    // handling still runs.
    s.panel.onSliderChange = [&s, &seen = changes[i],
                              before = s.panel.onSliderChange](Slider& slider) {
      if (&slider == &s.panel.HScroll4) seen.push_back(slider.Value());
      before(slider);
    };
  }
  RunStrokes(fast.s(), c.w, c.n, c.rules);
  PlainPaintStrokes(plain.s(), c.w, c.n, c.rules);
  EXPECT_EQ(changes[0], changes[1]);

  const WorkState &a = fast.s().st, &b = plain.s().st;
  const PaintChannel* gridsA[] = {&a.PaintR, &a.PaintG, &a.PaintB};
  const PaintChannel* gridsB[] = {&b.PaintR, &b.PaintG, &b.PaintB};
  int differing = 0, painted = 0;
  for (int g = 0; g < 3; ++g) {
    for (int y = 0; y < WorkGrid<double>::kHeight; ++y) {
      for (int x = 0; x < WorkGrid<double>::kWidth; ++x) {
        const double va = (*gridsA[g])(x, y), vb = (*gridsB[g])(x, y);
        // Cells that are NaN in both grids count as equal, and only the first difference is
        // reported.
        if (!(va == vb || (std::isnan(va) && std::isnan(vb))) && differing++ == 0) {
          ADD_FAILURE() << "grid " << g << " at (" << x << ", " << y << "): " << va << " vs " << vb;
        }
        if (va != 0 && va != 3.25) ++painted;
      }
    }
  }
  EXPECT_EQ(differing, 0);

  const Surface &padA = fast.s().Picture4, &padB = plain.s().Picture4;
  const size_t pixels = static_cast<size_t>(padA.Width()) * padA.Height();
  int differingPixels = 0;
  for (size_t i = 0; i < pixels; ++i) differingPixels += padA.Displayed()[i] != padB.Displayed()[i];
  EXPECT_EQ(differingPixels, 0);

  // A painting, not an empty run that trivially agrees.
  EXPECT_GT(painted, c.w * c.w / 2);
  EXPECT_EQ(fast.s().panel.HScroll4.Value(), 1000);
  EXPECT_EQ(plain.s().panel.HScroll4.Value(), 1000);
  // Both took the same number of random draws.
  EXPECT_EQ(fast.s().Rnd(), plain.s().Rnd());
}

// The plain loop's runs: every rule set, on the 4:3 picture and on a wider one, at the pad's
// and the full-size render's stroke counts.
const StrokeSettings kRuns[] = {
    {"Multiplicative", StrokeRules::SurfaceType, "乗除", {250, 250, 250}, "5", "0", 512, 100000},
    {"MultiplicativeGreenOff",
     StrokeRules::SurfaceType,
     "乗除",
     {100, 0, 400},
     "2",
     "0",
     512,
     100000,
     1000,
     600},
    {"Additive", StrokeRules::SurfaceType, "加減", {250, 500, 800}, "5", "0", 512, 100000},
    {"Random", StrokeRules::SurfaceType, "乱数", {250, 0, 1000}, "3", "121", 512, 100000},
    {"OtherText", StrokeRules::SurfaceType, "油彩", {250, 250, 250}, "5", "0", 512, 100000},
    {"AutoMultiplicative", StrokeRules::Auto, "乗除", {180, 180, 180}, "5", "0", 512, 100000},
    {"AutoAdditiveBlueOff",
     StrokeRules::Auto,
     "加減",
     {120, 300, 0},
     "5",
     "0",
     512,
     100000,
     1000,
     600},
    {"FullSizeRandom", StrokeRules::SurfaceType, "乱数", {300, 200, 100}, "4", "97", 1024, 400000},
    {"FullSizeAuto", StrokeRules::Auto, "乗除", {250, 250, 250}, "5", "0", 1024, 400000},
};

INSTANTIATE_TEST_SUITE_P(Runs, PaintStrokesMatchesThePlainLoop, testing::ValuesIn(kRuns),
                         [](const testing::TestParamInfo<StrokeSettings>& run) {
                           return std::string(run.param.name);
                         });

// Per stroke the plain loop draws r1 and r2 always, and r0 for the three types or under auto
// rules. It draws one more per nonzero factor in a multiplicative or auto re-tint, and one per
// channel for the random term. So density 0 with factors 250, 0, 100 gives 2 + 1 + 2 = 5, and the
// random type gives 2 + 1 + 3 = 6.
TEST(PaintStrokes, DrawsItsRandomNumbersPerStrokeByTheRules) {
  struct Case {
    StrokeRules rules;
    const char* surfaceType;
    const char* density;
    double percent[3];
    int drawsPerStroke;
  } cases[] = {
      // r1 and r2 only: no re-tint step for a text outside the three types.
      {StrokeRules::SurfaceType, "油彩", "0", {250, 250, 250}, 2},
      // Density 10 never re-tints: r0 is always below 1.
      {StrokeRules::SurfaceType, "乗除", "10", {250, 250, 250}, 3},
      // Density 0 re-tints every stroke; no draw for a factor of 0.
      {StrokeRules::SurfaceType, "乗除", "0", {250, 0, 100}, 5},
      {StrokeRules::SurfaceType, "加減", "0", {250, 250, 250}, 3},
      {StrokeRules::SurfaceType, "乱数", "0", {250, 250, 250}, 6},
      {StrokeRules::Auto, "乱数", "5", {0, 0, 0}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.surfaceType) + " density " + c.density);
    Scene scene;
    scene.SetSource({90, 60, 30});
    Session& s = scene.s();
    s.panel.Combo1.SetText(c.surfaceType);
    s.panel.Text35.SetText(c.density);
    scene.SetPercent(c.percent[0], c.percent[1], c.percent[2]);
    s.Rng().Seed(99);
    const int strokes = 1000;
    RunStrokes(s, 512, strokes - 1, c.rules);
    Random expected(99);
    // After 1000 strokes of fixed draws, the session's next draw must match a generator advanced
    // by exactly that many.
    for (int i = 0; i < strokes * c.drawsPerStroke; ++i) expected.Next();
    EXPECT_EQ(s.Rnd(), expected.Next());
  }
}

TEST(PaintStrokes, NeverPaintsRowZeroColumnZeroOrALinePixel) {
  for (StrokeRules rules : {StrokeRules::SurfaceType, StrokeRules::Auto}) {
    Scene scene;
    scene.SetSource([](int x, int y) { return Rgb{20 + x % 200, 20 + y % 200, 120}; });
    scene.SetLines([](int x, int y) { return x == 100 || y == 200 || x == 2 * y; });
    scene.SetPercent(100, 100, 100);
    Session& s = scene.s();
    scene.FillPad(kUnpainted);
    RunStrokes(s, 512, 100000, rules);

    const WorkState& st = s.st;
    int strayed = 0, paintedInside = 0, inside = 0;
    for (int y = 0; y < s.Picture4.Height(); ++y) {
      for (int x = 0; x < s.Picture4.Width(); ++x) {
        const bool painted = s.Picture4.PointAt(x, y) != kUnpainted;
        // A painted pad pixel or a nonzero red grid cell on row 0, column 0 or a line pixel counts
        // as stray.
        if (x == 0 || y == 0 || st.LineMask(x, y) == 1) {
          strayed += painted || st.PaintR(x, y) != 0;
        } else if (x < 512) {
          ++inside;
          paintedInside += painted;
        }
      }
    }
    EXPECT_EQ(strayed, 0);
    // Over 95% of the pixels left of column 512 must be painted, so the lack of strays does not
    // come from an empty run.
    EXPECT_GT(paintedInside, inside * 95 / 100);
  }
}

// Each case makes the stroke colour 0. A zero source stays 0 under multiplication, the additive
// step gives 0 - 250 + 500/2, and a brightness of 0 leaves the random term at 0. Any re-tint finds
// only zeroed paint.
TEST(PaintStrokes, BlackStrokesPaintNothing) {
  struct Case {
    StrokeRules rules;
    const char* surfaceType;
    double percent;
    const char* brightness;
  } cases[] = {
      {StrokeRules::SurfaceType, "乗除", 1000, "200"},
      {StrokeRules::SurfaceType, "加減", 500, "200"},  // 0 - 250 + 250
      {StrokeRules::SurfaceType, "乱数", 1000, "0"},   // no random term
      {StrokeRules::SurfaceType, "油彩", 250, "200"},
      {StrokeRules::Auto, "乗除", 250, "200"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.surfaceType);
    Scene scene;
    scene.SetSource({0, 0, 0});
    Session& s = scene.s();
    WorkState& st = s.st;
    s.panel.Combo1.SetText(c.surfaceType);
    s.panel.Text36.SetText(c.brightness);
    scene.SetPercent(c.percent, c.percent, c.percent);
    // Prefilled with 7.5 so the zeroed area can be told from the rest.
    st.PaintR.Fill(WorkGrid<double>::kWidth - 1, WorkGrid<double>::kHeight - 1, 7.5);
    scene.FillPad(kUnpainted);
    const uint64_t before = s.Picture4.Version();
    RunStrokes(s, 512, 20000, c.rules);

    EXPECT_EQ(s.Picture4.Version(), before);
    // Zeroed over the stroke area only: columns 0..511, rows 0..floor(0.75 x 511) = 383.
    EXPECT_EQ(st.PaintR(0, 0), 0);
    EXPECT_EQ(st.PaintR(511, 383), 0);
    EXPECT_EQ(st.PaintR(512, 383), 7.5);
    EXPECT_EQ(st.PaintR(511, 384), 7.5);
    EXPECT_EQ(s.panel.HScroll4.Value(), 1000);
  }
}

// Density 10 keeps the source colour; 257 and 400 are capped to 255 while 256 passes, and rows
// outward add up to 8.
TEST(PaintStrokes, CapsAbove256AndKeepsTheUncappedStepInTheGrids) {
  struct Case {
    int source;
    double centre;  // value of the centre row; the outermost row is 8 more
  } cases[] = {{255, 255}, {256, 256}, {257, 255}, {400, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Scene scene;
    scene.SetSource({c.source, c.source, c.source});
    Session& s = scene.s();
    s.panel.Text35.SetText("10");  // no re-tint
    scene.SetPercent(100, 100, 100);
    RunStrokes(s, 512, 2000, StrokeRules::SurfaceType);

    double lowest = 1e9, highest = 0;
    for (int y = 1; y <= 383; ++y) {
      for (int x = 1; x <= 511; ++x) {
        const double v = s.st.PaintG(x, y);
        if (v == 0) continue;
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
        if (y < s.Picture4.Height()) {
          // The grid holds values up to 264, yet every painted cell shows as 0xFFFFFF on the pad.
          ASSERT_EQ(s.Picture4.PointAt(x, y), 0xFFFFFF);
        }
      }
    }
    EXPECT_EQ(lowest, c.centre);
    EXPECT_EQ(highest, c.centre + 8);
  }
}

// One stroke at a time.
class OneStroke : public testing::Test {
 protected:
  OneStroke() { scene.FillPad(kUnpainted); }
  int PaintedPixels() {
    const Surface& pad = scene.s().Picture4;
    int n = 0;
    for (int y = 0; y < pad.Height(); ++y) {
      for (int x = 0; x < pad.Width(); ++x) n += pad.PointAt(x, y) != kUnpainted;
    }
    return n;
  }
  bool Painted(int x, int y) { return scene.s().Picture4.PointAt(x, y) != kUnpainted; }
  Scene scene;
};

// The counts follow 2(size+1)(2·size+1) - 1: 305 for size 8, 11 for size 1 and 55 for size 3. Even
// k gives a wide stroke and odd k a tall one.
TEST_F(OneStroke, CoversTwoBlocksSharingTheCentreBrighterOutwards) {
  struct Case {
    int size, k, pixels;
  } cases[] = {{8, 0, 305}, {8, 1, 305}, {1, 2, 11}, {1, 3, 11}, {3, 4, 55}};
  const int x = 100, y = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << ", k " << c.k);
    scene.FillPad(kUnpainted);
    DrawStroke(scene.Canvas(), x, y, c.k, c.size, 10, 20, 30.25);
    EXPECT_EQ(PaintedPixels(), c.pixels);
    const bool wide = c.k % 2 == 0;
    for (int a = -2 * c.size; a <= 2 * c.size; ++a) {
      for (int b = -c.size; b <= c.size; ++b) {
        // a runs along the stroke, b across it.
        const bool inBlock = (a >= 0 && b >= 0) || (a <= 0 && b <= 0);
        const int px = wide ? x + a : x + b, py = wide ? y + b : y + a;
        ASSERT_EQ(Painted(px, py), inBlock) << a << ", " << b;
        if (inBlock) {
          const int step = b < 0 ? -b : b;
          ASSERT_EQ(scene.s().st.PaintB(px, py), 30.25 + step);
          ASSERT_EQ(scene.s().Picture4.PointAt(px, py), RGB(10 + step, 20 + step, 30.25 + step));
        }
      }
    }
  }
}

TEST_F(OneStroke, StopsEachLineAtALinePixelOrItsMirror) {
  WorkState& st = scene.s().st;
  // Centred on a line pixel: its own centre row (wide) or column (tall) stays empty.
  st.LineMask(50, 50) = 1;
  DrawStroke(scene.Canvas(), 50, 50, 0, 2, 10, 10, 10);
  // With size 2, the centre row is cut at its first pixel, leaving two rows of five on each side:
  // 20 pixels.
  EXPECT_EQ(PaintedPixels(), 2 * 5 * 2);
  for (int x = 46; x <= 54; ++x) EXPECT_FALSE(Painted(x, 50)) << x;
  EXPECT_TRUE(Painted(50, 51));

  scene.FillPad(kUnpainted);
  DrawStroke(scene.Canvas(), 50, 50, 1, 2, 10, 10, 10);
  EXPECT_EQ(PaintedPixels(), 2 * 5 * 2);
  for (int y = 46; y <= 54; ++y) EXPECT_FALSE(Painted(50, y)) << y;
  st.LineMask(50, 50) = 0;

  // A line pixel in row y + 1 at x + 3, or its mirror at (x + 1, y + 3), ends row 1 on both
  // sides after three pixels.
  for (auto [lx, ly] : {std::pair{153, 151}, std::pair{151, 153}}) {
    SCOPED_TRACE(testing::Message() << "line at " << lx << ", " << ly);
    scene.FillPad(kUnpainted);
    st.LineMask(lx, ly) = 1;
    DrawStroke(scene.Canvas(), 150, 150, 0, 2, 10, 10, 10);
    st.LineMask(lx, ly) = 0;
    // Row 1 keeps three pixels on each side instead of five, so the full 3 × 5 × 2 - 1 = 29 loses
    // 4.
    EXPECT_EQ(PaintedPixels(), 29 - 4);
    EXPECT_TRUE(Painted(152, 151));
    EXPECT_FALSE(Painted(153, 151));
    EXPECT_TRUE(Painted(148, 149));
    EXPECT_FALSE(Painted(147, 149));
    EXPECT_TRUE(Painted(154, 152));
  }
}

// DrawStroke writes grid cells wherever the stroke reaches, even past the pad: a size-8 stroke at
// (511, 383) sets the cell 16 along and 8 across to 40 + 8 = 48.
TEST(PaintStrokes, StrokesAtTheFarEdgesWriteTheirGridCellsPastThePad) {
  struct Case {
    int pictureWidth, pictureHeight, padWidth, x, y;
  } cases[] = {{640, 480, 516, 511, 383}, {640, 480, 1028, 1023, 767}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.padWidth);
    Scene scene(c.pictureWidth, c.pictureHeight);
    Session& s = scene.s();
    s.Picture4.Resize(c.padWidth, s.Aspect() * c.padWidth);
    DrawStroke(scene.Canvas(), c.x, c.y, 0, 8, 40, 50, 60);
    DrawStroke(scene.Canvas(), c.x, c.y, 1, 8, 40, 50, 60);
    EXPECT_EQ(s.st.PaintR(c.x + 16, c.y + 8), 48);
    EXPECT_EQ(s.st.PaintR(c.x + 8, c.y + 16), 48);
    EXPECT_EQ(s.Picture4.PointAt(c.x, c.y), RGB(40, 50, 60));
  }
}

}  // namespace
}  // namespace nb
