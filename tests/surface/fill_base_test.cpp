#include "surface/fill_base.h"

#include <gtest/gtest.h>

#include <string>

#include "surface/scene.h"

namespace nb {
namespace {

using test::ColorOf;
using test::Rgb;
using test::Scene;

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

}  // namespace
}  // namespace nb
