// The stroke painter in bands against the one on the calling thread alone, which stays the
// reference: the same cells, pad, slider, last green and random draws, the same pad at
// every progress mark, and the same place where a throwing progress hook stops them.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "core/shape.h"
#include "surface/paint_strokes.h"
#include "surface/scene.h"

namespace nb {
namespace {

using test::Scene;
using test::StrokeSettings;

constexpr uint32_t kUnpainted = 0x030201;

// Every rule set, the pad's and the full-size render's stroke counts, and paintings so small
// that seven bands are each thinner than the largest stroke's reach: strokes then straddle two,
// three or more bands, and many lie against row and column 0.
const StrokeSettings kCases[] = {
    {"Multiplicative", StrokeRules::SurfaceType, "乗除", {250, 250, 250}, "5", "0", 512, 100000},
    {"Additive", StrokeRules::SurfaceType, "加減", {250, 500, 800}, "5", "0", 512, 100000},
    {"RandomFullSize", StrokeRules::SurfaceType, "乱数", {300, 200, 100}, "4", "97", 1024, 400000},
    {"OtherText", StrokeRules::SurfaceType, "油彩", {250, 250, 250}, "5", "0", 48, 6000},
    {"AutoMultiplicative", StrokeRules::Auto, "乗除", {180, 180, 180}, "5", "0", 512, 100000},
    {"AutoAdditiveTiny", StrokeRules::Auto, "加減", {120, 300, 0}, "5", "0", 24, 3000},
    {"RandomTiny", StrokeRules::SurfaceType, "乱数", {250, 0, 1000}, "3", "121", 32, 20000},
    // The pad's strokes enlarged to 4096: strokes reach 132 rows, more than a band of a picture
    // this flat is tall.
    {"PadBrush4096",
     StrokeRules::SurfaceType,
     "乗除",
     {250, 250, 250},
     "5",
     "0",
     4096,
     100000,
     640,
     80,
     512},
};

// What a progress hook sees at a mark: the slider and a digest of the pad and the paint.
struct Mark {
  int value;
  uint64_t digest;
  bool operator==(const Mark&) const = default;
};

uint64_t Digest(const Session& s, int w) {
  uint64_t h = 1469598103934665603ull;
  const auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  const int rows = static_cast<int>(s.Aspect() * w) + 17;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < w + 17; ++x) {
      mix(s.Picture4.PointAt(x, y));
      const PaintCell c = s.st.Paint.At(x, y);
      for (const double v : {c.r, c.g, c.b}) mix(std::bit_cast<uint64_t>(v));
    }
  }
  return h;
}

struct Painting {
  Scene scene;
  std::vector<Mark> marks;

  // The picture and settings of `c`; with `watch`, every mark is recorded.
  Painting(const StrokeSettings& c, bool watch) : scene(c.pictureWidth, c.pictureHeight) {
    Session& s = scene.s();
    const GridSize grids = GridSizeFor(c.w, s.Aspect(), c.Scale().Reach());
    s.st.GrowGrids(grids.width, grids.height);
    scene.SetUpBusyPicture(kUnpainted);
    scene.Set(c);
    s.Rng().Seed(2024);
    s.panel.onSliderChange = [this, &s, w = c.w, watch](Slider& slider) {
      if (&slider != &s.panel.HScroll4) return;
      marks.push_back({slider.Value(), watch ? Digest(s, w) : 0});
      if (throwAt > 0 && static_cast<int>(marks.size()) == throwAt) throw Stop{};
    };
  }
  struct Stop {};
  int throwAt = 0;  // the mark whose hook throws; 0: none

  void Paint(const StrokeSettings& c, WorkerPool* workers, bool exactMarks = true) {
    Session& s = scene.s();
    scene.services.watchesPainting = exactMarks;
    PaintStrokes(s.st.Source(), scene.Settings(), c.rules, c.Scale(), c.n, s.Aspect(), s.Rng(),
                 scene.Canvas(), s.StrokesDone(), workers);
  }
};

// Cells (the colours their codes stand for), pad and slider agree, and
// unless a hook stopped them (the bands draw an interval ahead), the random draws taken.
void ExpectSamePainting(Painting& banded, Painting& reference, bool stopped = false) {
  const Session &a = banded.scene.s(), &b = reference.scene.s();
  const PaintGrid &ga = a.st.Paint, &gb = b.st.Paint;
  int differing = 0;
  for (int y = 0; y < ga.Height(); ++y) {
    for (int x = 0; x < ga.Width(); ++x) {
      const uint32_t ca = ga.Row(y)[x], cb = gb.Row(y)[x];
      const PaintCell va = ga.Decode(ca), vb = gb.Decode(cb);
      const bool same = va.r == vb.r && va.g == vb.g && va.b == vb.b &&
                        a.Picture4.PointAt(x, y) == b.Picture4.PointAt(x, y);
      if (!same && differing++ == 0)
        ADD_FAILURE() << "first difference at (" << x << ", " << y << ")";
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(a.panel.HScroll4.Value(), b.panel.HScroll4.Value());
  EXPECT_EQ(banded.marks, reference.marks);
  if (!stopped) {
    EXPECT_EQ(banded.scene.s().Rnd(), reference.scene.s().Rnd());
  }
}

class BandedStrokes : public testing::TestWithParam<std::tuple<StrokeSettings, int>> {};

TEST_P(BandedStrokes, PaintAsTheSerialPainterDoesAtEveryMark) {
  const auto& [c, bands] = GetParam();
  // Digests of every mark cost a pass over the picture each: only on the small paintings.
  const bool watch = c.w <= 64;
  Painting banded(c, watch), reference(c, watch);
  WorkerPool pool(bands);
  banded.Paint(c, &pool);
  reference.Paint(c, nullptr);
  ExpectSamePainting(banded, reference);
  EXPECT_EQ(banded.scene.s().panel.HScroll4.Value(), 1000);
  EXPECT_EQ(static_cast<int>(banded.marks.size()), 1000);
}

INSTANTIATE_TEST_SUITE_P(Cases, BandedStrokes,
                         testing::Combine(testing::ValuesIn(kCases), testing::Values(1, 2, 3, 7)),
                         [](const auto& run) {
                           return std::string(std::get<0>(run.param).name) + "_" +
                                  std::to_string(std::get<1>(run.param)) + "Bands";
                         });

TEST(BandedStrokes, AHookThatThrowsStopsEveryBandAtItsMarkAndThePoolPaintsOn) {
  const StrokeSettings& c = kCases[5];
  for (const int bands : {2, 3, 7}) {
    for (const int throwAt : {1, 137, 999}) {
      SCOPED_TRACE(testing::Message() << bands << " bands, hook " << throwAt << " throws");
      Painting banded(c, true), reference(c, true);
      banded.throwAt = reference.throwAt = throwAt;
      WorkerPool pool(bands);
      EXPECT_THROW(banded.Paint(c, &pool), Painting::Stop);
      EXPECT_THROW(reference.Paint(c, nullptr), Painting::Stop);
      EXPECT_EQ(static_cast<int>(banded.marks.size()), throwAt);
      ExpectSamePainting(banded, reference, true);

      // The same pool paints the next run whole, as the reference does.
      for (Painting* p : {&banded, &reference}) {
        p->throwAt = 0;
        p->marks.clear();
        p->scene.s().Rng().Seed(7);
      }
      banded.Paint(c, &pool);
      reference.Paint(c, nullptr);
      ExpectSamePainting(banded, reference);
    }
  }
}

// For a hook that only reads the slider, the bands run a window ahead of the marks: the same
// painting, and the slider still steps through every value in order.
TEST(BandedStrokes, MarksReportedAfterTheirWindowStepThroughEveryValue) {
  for (const StrokeSettings& c : {kCases[0], kCases[6]}) {
    SCOPED_TRACE(c.name);
    Painting banded(c, false), reference(c, false);
    WorkerPool pool(2);
    banded.Paint(c, &pool, false);
    reference.Paint(c, nullptr);
    ExpectSamePainting(banded, reference);
    EXPECT_EQ(static_cast<int>(banded.marks.size()), 1000);
  }
}

TEST(BandedStrokes, NoStrokesAndOneStrokeLeaveTheGridsAsTheSerialPainter) {
  for (const int n : {-1, 0, 1}) {
    SCOPED_TRACE(n);
    StrokeSettings c = kCases[0];
    c.w = 40;
    c.n = n;
    Painting banded(c, true), reference(c, true);
    WorkerPool pool(3);
    banded.Paint(c, &pool);
    reference.Paint(c, nullptr);
    ExpectSamePainting(banded, reference);
  }
}

}  // namespace
}  // namespace nb
