// The progress of the session's long operations: what a caller that follows it hears, the
// sliders a window shows, and a stop asked for at a mark.
#include "core/progress.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/session.h"
#include "core/stopped.h"
#include "line/line_drawing.h"
#include "surface/surface_painting.h"
#include "test_support.h"

namespace nb {
namespace {

struct Heard {
  ProgressScale scale;
  int mark, total;
  bool operator==(const Heard&) const = default;
};

// Services that follow the progress as a library's callback would.
struct Following : HeadlessServices {
  std::vector<Heard> heard;
  int stopAt = -1;  // the strokes' mark at which a stop is asked for; -1: none
  void OnMark(ProgressScale scale, int mark, int total) override {
    heard.push_back({scale, mark, total});
    if (scale == ProgressScale::kStrokes && mark == stopAt) RequestStop();
  }
};

struct Painting {
  Following svc;
  Session s{svc};
  std::vector<Heard> slid;  // every Change of the two progress sliders, as a window sees them

  Painting() {
    svc.loader = [](const std::string&, int) {
      LoadResult r;
      r.ok = true;
      r.picture = test::MakePicture(
          64, 48, [](int x, int y) { return static_cast<uint32_t>(x * 4 + (y * 5 << 8)); });
      return r;
    };
    StartUp(s);
    EXPECT_TRUE(ChoosePicture(s, "pictures", "a.jpg"));
    s.panel.onSliderChange = [this, before = s.panel.onSliderChange](Slider& slider) {
      if (&slider == &s.panel.HScroll2) slid.push_back({ProgressScale::kRows, slider.Value(), 511});
      if (&slider == &s.panel.HScroll4) {
        slid.push_back({ProgressScale::kStrokes, slider.Value(), 1000});
      }
      before(slider);
    };
    svc.heard.clear();
  }
};

TEST(SessionProgress, EveryMarkIsHeardAsTheSlidersShowIt) {
  Painting p;
  Command2Click(p.s);
  Command3Click(p.s);
  EXPECT_EQ(p.svc.heard, p.slid);
  int rows = 0, strokes = 0;
  for (const Heard& h : p.svc.heard) (h.scale == ProgressScale::kRows ? rows : strokes)++;
  // The strokes step through every mark from the 0 the commands leave them at.
  EXPECT_GT(rows, 100);
  EXPECT_EQ(strokes, 1000);
  EXPECT_EQ(p.s.panel.HScroll4.Value(), 1000);
}

TEST(SessionProgress, AStopAskedForAtAMarkEndsThePaintingThere) {
  Painting p;
  Command2Click(p.s);
  p.svc.stopAt = 100;
  EXPECT_THROW(Command3Click(p.s), Stopped);
  ASSERT_FALSE(p.svc.heard.empty());
  EXPECT_EQ(p.svc.heard.back(), (Heard{ProgressScale::kStrokes, 100, 1000}));
  EXPECT_EQ(p.s.panel.HScroll4.Value(), 100);
  EXPECT_EQ(p.slid.back(), p.svc.heard.back());
}

}  // namespace
}  // namespace nb
