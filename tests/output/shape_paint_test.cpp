// Paintings at the photo's own shape: the pad commands and the full-size render follow Aspect.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/shape.h"
#include "line/line_drawing.h"
#include "output/full_size.h"
#include "output/test_files.h"
#include "surface/paint_strokes.h"
#include "surface/surface_painting.h"
#include "test_support.h"

namespace nb {
namespace {

// A black ring on white, centred on a size x size canvas.
Picture Ring(int size) {
  const double centre = (size - 1) / 2.0, outer = 0.35 * size, inner = outer - 4;
  return test::MakePicture(size, size, [=](int x, int y) -> uint32_t {
    const double r = std::hypot(x - centre, y - centre);
    return r <= outer && r >= inner ? 0 : kWhite;
  });
}

struct Extent {
  int width = 0, height = 0;
};

// Columns and rows from the first to the last line pixel of the area.
Extent LineExtent(const WorkGrid<uint8_t>& mask, Area a) {
  int left = a.lastX, right = 0, top = a.lastY, bottom = 0;
  for (int y = 0; y <= a.lastY; ++y) {
    for (int x = 0; x <= a.lastX; ++x) {
      if (mask(x, y) != 1) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  return {right - left + 1, bottom - top + 1};
}

TEST(PhotoShapePainting, ARingStaysRoundAtThePadAndAt1024) {
  for (const bool own : {true, false}) {
    SCOPED_TRACE(own ? "own shape" : "squeezed");
    test::Fixture f;
    test::TempFolder dir;
    Session& s = f.s();
    s.photoShape = own;
    s.saveFolder = dir.path();
    ASSERT_TRUE(f.Choose("ring.bmp", Ring(240)));
    Command2Click(s);
    const Extent pad = LineExtent(s.st.LineMask, AreaOf(s.Aspect(), 511));
    ASSERT_GT(pad.width, 300);
    // Squeezed, the ring is an ellipse three quarters as tall as wide.
    const double want = own ? pad.width : 0.75 * pad.width;
    EXPECT_NEAR(pad.height, want, 2);
    if (!own) continue;  // the squeezed render is tested as it always was
    Command9Click(s);
    ASSERT_TRUE(f.services.messages.empty());
    const Extent full = LineExtent(s.st.LineMask, AreaOf(s.Aspect(), 1023));
    ASSERT_GT(full.width, 600);
    EXPECT_NEAR(full.height, full.width, 2);
    const test::Bmp bmp = test::ReadBmp(dir / "NB1ring 1.BMP");
    ASSERT_TRUE(bmp.ok);
    EXPECT_EQ(bmp.width, 1028);
    EXPECT_EQ(bmp.height, 1028);
    // The ring's lower part is painted, below where a 4:3 painting ends.
    EXPECT_TRUE(std::any_of(bmp.pixels.begin() + 800L * 1028, bmp.pixels.begin() + 900L * 1028,
                            [](uint32_t c) { return (c & 0xFFFFFF) != kWhite; }));
    // The pad scrolls over all its rows below the viewport's 385.
    EXPECT_EQ(s.panel.VScroll2.Max(), 1028 - 385);
    EXPECT_EQ(s.panel.VScroll2.LargeChange(), 129);
  }
}

// A square photo line-drawn at its own shape, ready for strokes.
struct SquareForStrokes : test::Fixture {
  SquareForStrokes() {
    s().photoShape = true;
    Choose("photo.bmp", test::MakePicture(90, 90, [](int x, int y) {
             return RGB(x * 2, y * 2, (x / 9 + y / 9) % 2 ? 200 : 40);
           }));
    Command2Click(s());
    s().Randomize();
  }
  // Strokes 0..last laid straight by the painter, without the session's count.
  void Paint(int last) {
    WorkState& st = s().st;
    PaintStrokes(st.Source(), ReadSurfaceSettings(s().panel, st), StrokeRules::SurfaceType, 512,
                 last, s().Aspect(), s().Rng(), {st.LineMask, st.Paint, s().Picture4},
                 s().StrokesDone());
  }
  std::vector<uint32_t> Pad() {
    const Surface& pad = s().Picture4;
    return {pad.Displayed(), pad.Displayed() + static_cast<size_t>(pad.Width()) * pad.Height()};
  }
};

// A square pad has a third more strokes than a 4:3 one: 133,333 for the 100,000 of 4:3.
TEST(PhotoShapePainting, ASquarePadGetsAThirdMoreStrokes) {
  SquareForStrokes session, third, plain;
  Session& s = session.s();
  PaintSessionStrokes(s, ReadSurfaceSettings(s.panel, s.st), StrokeRules::SurfaceType, 512, 100000);
  third.Paint(133333);
  plain.Paint(100000);
  EXPECT_EQ(session.Pad(), third.Pad());
  const double next = s.Rng().Next();
  EXPECT_EQ(next, third.s().Rng().Next());
  EXPECT_NE(next, plain.s().Rng().Next());
}

TEST(PhotoShapePainting, ARenderTallerThanAWebpFrameIsRefusedNamingTheWidth) {
  test::Fixture f;
  test::TempFolder dir;
  Session& s = f.s();
  s.photoShape = true;
  s.saveFolder = dir.path();
  ASSERT_TRUE(f.Choose("tall.bmp", test::Uniform(25, 100, 90, 90, 90)));
  Command2Click(s);
  f.services.messages.clear();
  const int rows = s.st.Paint.Height();
  s.renderWidth = 4096;
  Command9Click(s);
  EXPECT_EQ(f.services.messages, std::vector<std::string>{std::string(kTooSlender) +
                                                          "\ntall.bmp\n25 x 100, width 4096"});
  EXPECT_EQ(s.st.Paint.Height(), rows);  // refused before the grids grow
  EXPECT_EQ(s.Picture4.Width(), 516);
  EXPECT_TRUE(dir.Names().empty());
  EXPECT_TRUE(s.st.SourceLoaded);
}

TEST(PhotoShapePainting, RenderRowsAndMemoryGrowWithAspect) {
  struct Case {
    int width;
    double aspect;
    int rows;
  } cases[] = {{1024, 0.75, 771}, {1024, 1, 1028},  {4096, 4, 16400},
               {4091, 4, 16380},  {512, 1.25, 645}, {8192, 2, 16392}};
  for (const Case& c : cases) {
    EXPECT_EQ(RenderRows(c.width, c.aspect), c.rows) << c.width << " at " << c.aspect;
  }
  EXPECT_EQ(RenderMemory(1024), RenderMemory(1024, 0.75));
  // A square render needs at most its area's share more than a 4:3 one.
  const double ratio = static_cast<double>(RenderMemory(2048, 1)) / RenderMemory(2048, 0.75);
  EXPECT_GT(ratio, 1.3);
  EXPECT_LT(ratio, 1.34);
}

}  // namespace
}  // namespace nb
