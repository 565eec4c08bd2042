/*
 * Tests FillBase, which fills the pad with the source colour scaled per channel by the surface
 * rule, and the row-progress contract that every pad pass shares. Each test builds a Scene, sets
 * the source and percents, runs the pass over the area AreaOf gives for width m, and reads the pad
 * back. The last test runs five passes and checks that the pad's version rises before each
 * progress tick.
 */
#include "surface/fill_base.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "adjust/blend.h"
#include "adjust/capture.h"
#include "line/draw_lines.h"
#include "line/line_mask.h"
#include "surface/scene.h"

namespace nb {
namespace {

using test::ColorOf;
using test::Rgb;
using test::Scene;

// The multiplicative rule scales each channel by percent/100 and the additive one adds percent/2 -
// 250, both clamped to 0..255. The random and other types fill as the multiplicative one does, and
// a type text with a trailing space is not additive. Example: additive at 501, 503, 498 on 0, 0,
// 100 gives 0.5, 1.5, 99, which round to 0, 2, 99.
TEST(FillBase, FollowsTheSurfaceColourRuleOfEachChannel) {
  struct Case {
    const char* surfaceType;
    double percent[3];
    Rgb source, want;
  } cases[] = {
      {"乗除", {100, 100, 100}, {0, 37, 255}, {0, 37, 255}},
      {"加減", {500, 500, 500}, {0, 37, 255}, {0, 37, 255}},
      {"加減", {0, 0, 0}, {249, 250, 255}, {0, 0, 5}},
      // Halves go to the even neighbour: 92.5, 252.5.
      {"乗除", {250, 250, 250}, {37, 2, 101}, {92, 5, 252}},
      {"乱数", {250, 250, 250}, {37, 2, 101}, {92, 5, 252}},
      {"油彩", {250, 250, 250}, {37, 2, 101}, {92, 5, 252}},
      {"加減 ", {500, 500, 500}, {10, 10, 10}, {50, 50, 50}},  // not exactly the additive text
      {"乗除", {1000, 1000, 1000}, {25, 26, 300}, {250, 255, 255}},
      {"乗除", {100, 200, 300}, {10, 10, 10}, {10, 20, 30}},
      {"加減", {501, 503, 498}, {0, 0, 100}, {0, 2, 99}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.surfaceType << "\" " << c.percent[0] << ", "
                                    << c.percent[1] << ", " << c.percent[2]);
    Scene scene;
    scene.SetSource(c.source);
    scene.SetPercent(c.percent[0], c.percent[1], c.percent[2]);
    Session& s = scene.s();
    s.panel.Combo1.SetText(c.surfaceType);
    FillBase(s.st.Source(), scene.Settings(), AreaOf(s.Aspect(), 511), s.Picture4, s.Rows(516));
    EXPECT_EQ(s.Picture4.PointAt(0, 0), ColorOf(c.want));
    EXPECT_EQ(s.Picture4.PointAt(511, 382), ColorOf(c.want));
  }
}

// Rows reach floor(0.75 × m): 383 for m = 511 and 767 for m = 1023, and the pixel one past the
// last column or row stays 0.
TEST(FillBase, CoversColumnsToMAndRowsToTheFloorOfAspectTimesM) {
  struct Case {
    int m;
    double progressWidth;
    int lastRow, progress;
  } cases[] = {{511, 516, 383, 506}, {1023, 1028, 767, 508}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.m);
    Scene scene;  // Aspect 0.75
    scene.WholeGridPad(0);
    scene.SetSource({10, 20, 30});
    scene.SetPercent(100, 100, 100);
    Session& s = scene.s();
    FillBase(s.st.Source(), scene.Settings(), AreaOf(s.Aspect(), c.m), s.Picture4,
             s.Rows(c.progressWidth));
    const int64_t base = ColorOf({10, 20, 30});
    EXPECT_EQ(s.Picture4.PointAt(0, 0), base);
    EXPECT_EQ(s.Picture4.PointAt(c.m, c.lastRow), base);
    EXPECT_EQ(s.Picture4.PointAt(c.m + 1, c.lastRow), 0);
    EXPECT_EQ(s.Picture4.PointAt(c.m, c.lastRow + 1), 0);
    EXPECT_EQ(s.panel.HScroll2.Value(), c.progress);
  }
}

// The window repaints the pad between rows when it has changed: every pass that plots rows
// says so after each, so the painting shows row by row as it grows.
TEST(PadPasses, EachRowPlottedCountsAsAChange) {
  // One pass each for the base fill, line drawing, blending, replotting and the level map, all
  // driven by the same RowProgress so they are held to one rule.
  const std::function<void(Session&, const RowProgress&)> passes[] = {
      [](Session& s, const RowProgress& rows) {
        FillBase(s.st.Source(), ReadSurfaceSettings(s.panel, s.st), AreaOf(s.Aspect(), 511),
                 s.Picture4, rows);
      },
      [](Session& s, const RowProgress& rows) {
        const double factor[3] = {1, 1, 1};
        DrawLines(s.st.Source(), s.st.LineMask, factor, AreaOf(s.Aspect(), 511), s.st.LineColours(),
                  &s.Picture4, rows);
      },
      [](Session& s, const RowProgress& rows) {
        BlendArea(s.st.Source(), s.st.Paint, {5}, AreaOf(s.Aspect(), 511), s.Picture4, rows);
      },
      [](Session& s, const RowProgress& rows) {
        ReplotArea(s.st.Paint, AreaOf(s.Aspect(), 511), s.Picture4, rows);
      },
      [](Session& s, const RowProgress& rows) {
        BuildLevelMap(s.st.Source(), LineType::kGray, 100, 50, 20, AreaOf(s.Aspect(), 511),
                      s.st.LevelMap, s.Picture4, rows);
      },
  };
  for (size_t i = 0; i < std::size(passes); ++i) {
    SCOPED_TRACE(i);
    Scene scene;
    scene.SetSource([](int x, int y) { return Rgb{x % 256, y % 256, 7}; });
    Session& s = scene.s();
    s.Picture4.Resize(516, 387);
    std::vector<uint64_t> seen;
    // Each tick records the pad's version at that moment.
    scene.services.onProgress = [&] { seen.push_back(s.Picture4.Version()); };
    passes[i](s, RowProgress::Ticks(scene.services));
    ASSERT_GE(seen.size(), size_t{300});
    int unchanged = 0;
    // A tick whose version did not rise since the previous one means a row was reported without
    // any change to the pad.
    for (size_t row = 1; row < seen.size(); ++row) unchanged += seen[row] <= seen[row - 1];
    EXPECT_EQ(unchanged, 0);
  }
}

}  // namespace
}  // namespace nb
