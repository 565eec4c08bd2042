// The pad brush: a full-size render that is the pad's painting enlarged.
#include <gtest/gtest.h>

#include <string>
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

TEST(StrokeScale, SizesCentresAndReachGrowWithThePaintedWidth) {
  struct Case {
    int width;
    int sizes[6];    // of the pad's sizes 1, 2, 3, 4, 6, 8
    int centres[3];  // of the pad's columns 0, 1, 511
    int reach;
  };
  const Case cases[] = {
      {512, {1, 2, 3, 4, 6, 8}, {0, 1, 511}, 16},
      {1024, {2, 4, 6, 8, 12, 16}, {1, 3, 1023}, 33},
      {2048, {4, 8, 12, 16, 24, 32}, {2, 6, 2046}, 66},
      {4096, {8, 16, 24, 32, 48, 64}, {4, 12, 4092}, 132},
      {8192, {16, 32, 48, 64, 96, 128}, {8, 24, 8184}, 264},
      // s = 1.953125: 1.95, 3.91, 5.86, 7.81, 11.72, 15.63 rounded; centres 0.98, 2.93, 999.02.
      {1000, {2, 4, 6, 8, 12, 16}, {0, 2, 999}, 33},
      // s = 1.25: 1.25, 2.5 (to even: 2), 3.75, 5, 7.5 (to even: 8), 10.
      {640, {1, 2, 4, 5, 8, 10}, {0, 1, 639}, 21},
  };
  const int padSizes[] = {1, 2, 3, 4, 6, 8};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const StrokeScale scale = StrokeScaleOf(c.width, Brush::kPad);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(scale.Size(padSizes[i]), c.sizes[i]) << padSizes[i];
    EXPECT_EQ(scale.Centre(0), c.centres[0]);
    EXPECT_EQ(scale.Centre(1), c.centres[1]);
    EXPECT_EQ(scale.Centre(511), c.centres[2]);
    EXPECT_EQ(scale.Reach(), c.reach);
    // The fine brush paints as drawn at any width.
    const StrokeScale fine = StrokeScaleOf(c.width, Brush::kFine);
    EXPECT_EQ(fine.Size(8), 8);
    EXPECT_EQ(fine.Centre(511), 511);
    EXPECT_EQ(fine.Reach(), 16);
  }
}

// One stroke (k = 0, the pad's size 8, wide) painted in a plain colour: its rows reach S =
// RoundHalfEven(8 s) below the centre and its columns 2 S to the right, and row j is the pad's
// step floor(j / s) brighter, so that its edge is 8 steps brighter as on the pad.
TEST(PadBrush, AStrokeIsThePadsStrokeEnlargedAndAsBrightAtItsEdge) {
  for (const int width : {1024, 2048, 4096}) {
    SCOPED_TRACE(width);
    test::Sampled f(640, 40);  // a flat picture keeps the grids of 4096 small
    Session& s = f.s();
    const double aspect = s.Aspect();
    const StrokeScale scale = StrokeScaleOf(width, Brush::kPad);
    const GridSize grids = RenderGridSize(width, aspect, Brush::kPad);
    s.st.GrowGrids(grids.width, grids.height);
    for (int y = 0; y < grids.height; ++y) {
      for (int x = 0; x < grids.width; ++x) {
        s.st.SrcR(x, y) = s.st.SrcG(x, y) = s.st.SrcB(x, y) = 100;
      }
    }
    constexpr uint32_t kUnpainted = 0x010203;
    s.Picture4.Resize(grids.width, grids.height);
    for (int y = 0; y < grids.height; ++y) {
      for (int x = 0; x < grids.width; ++x) s.Picture4.PSetAt(x, y, kUnpainted);
    }
    SurfaceSettings plain;  // no rule: the stroke takes the photo's colour
    s.Rng().Seed(5);
    Random draws = s.Rng();
    const int x = scale.Centre(static_cast<int>(Floor(512 * draws.Next())));
    const int y = scale.Centre(static_cast<int>(Floor(aspect * (512 * draws.Next()))));
    PaintStrokes(s.st.Source(), plain, StrokeRules::SurfaceType, scale, 0, aspect, s.Rng(),
                 {s.st.LineMask, s.st.Paint, s.Picture4}, s.StrokesDone());

    const int size = 8 * width / 512;
    ASSERT_EQ(scale.Size(8), size);
    for (int j = 0; j <= size; ++j) {
      const int step = j * 512 / width;
      EXPECT_EQ(s.Picture4.PointAt(x, y + j), RGB(100 + step, 100 + step, 100 + step)) << j;
    }
    EXPECT_EQ(s.Picture4.PointAt(x, y + size), RGB(108, 108, 108));
    EXPECT_EQ(s.Picture4.PointAt(x, y + size + 1), kUnpainted);
    EXPECT_EQ(s.Picture4.PointAt(x + 2 * size, y), RGB(100, 100, 100));
    EXPECT_EQ(s.Picture4.PointAt(x + 2 * size + 1, y), kUnpainted);
  }
}

// A grey photo with a black column one photo pixel wide, read one pixel a cell by the pad: the
// contour test marks the column alone (its cells differ from six neighbours, their neighbours
// from three). The levels are off.
Picture OneLine() {
  return test::MakePicture(516, 387,
                           [](int x, int) { return x == 200 ? RGB(0, 0, 0) : RGB(200, 200, 200); });
}

std::vector<int> MarkedColumns(const Session& s, int y, int last) {
  std::vector<int> marked;
  for (int x = 0; x <= last; ++x) {
    if (s.st.LineMask(x, y) == 1) marked.push_back(x);
  }
  return marked;
}

TEST(PadBrush, APadLineOnePixelWideIsFourWideAt2048) {
  test::Fixture f;
  test::TempFolder dir;
  ASSERT_TRUE(f.Choose("line.jpg", OneLine()));
  Session& s = f.s();
  s.saveFolder = dir.path();
  Command2Click(s);
  EXPECT_EQ(MarkedColumns(s, 100, 511), std::vector<int>{200});

  s.renderWidth = 2048;
  s.brush = Brush::kPad;
  Command9Click(s);
  ASSERT_TRUE(f.services.messages.empty());
  for (const int y : {4, 400, 1500}) {
    SCOPED_TRACE(y);
    EXPECT_EQ(MarkedColumns(s, y, 2047), (std::vector<int>{800, 801, 802, 803}));
    // Strokes stop at line pixels, so the painting shows the line in its colour.
    for (int x = 800; x <= 803; ++x) EXPECT_EQ(s.Picture4.PointAt(x, y), RGB(0, 0, 0)) << x;
    EXPECT_NE(s.Picture4.PointAt(799, y), RGB(0, 0, 0));
    EXPECT_NE(s.Picture4.PointAt(804, y), RGB(0, 0, 0));
  }
}

// A pad line pixel is one colour however much the photo changes inside its block: the render's
// sampling at the block's centre. The photo is four times the pad's width, so that the render at
// 2048 reads a photo pixel for each of its pixels; its line, four photo pixels wide where the pad
// reads one, changes its red with every photo row, the pad reading the black rows.
TEST(PadBrush, ALineBlockTakesTheColourAtItsCentre) {
  test::Fixture f;
  test::TempFolder dir;
  ASSERT_TRUE(f.Choose("line.jpg", test::MakePicture(2064, 1548, [](int x, int y) {
                         return x >= 800 && x <= 803 ? RGB(40 * (y % 4), 0, 0) : RGB(200, 200, 200);
                       })));
  Session& s = f.s();
  s.saveFolder = dir.path();
  Command2Click(s);
  ASSERT_EQ(MarkedColumns(s, 100, 511), std::vector<int>{200});

  s.renderWidth = 2048;
  s.brush = Brush::kPad;
  Command9Click(s);
  ASSERT_TRUE(f.services.messages.empty());
  for (const int block : {1, 100, 380}) {
    SCOPED_TRACE(block);
    const uint32_t centre = s.Picture4.PointAt(802, 4 * block + 2);
    EXPECT_NE(centre & 0xff, 0u);  // the red of the centre's row, not of the block's first row
    for (int y = 4 * block; y < 4 * block + 4; ++y) {
      for (int x = 800; x <= 803; ++x) EXPECT_EQ(s.Picture4.PointAt(x, y), centre) << x << " " << y;
    }
  }
}

// At the pad's own width both brushes are the same rule: the same file.
TEST(PadBrush, At512PaintsAsTheFineBrush) {
  std::vector<std::vector<uint8_t>> files;
  for (const Brush brush : {Brush::kFine, Brush::kPad}) {
    test::Fixture f;
    test::TempFolder dir;
    ASSERT_TRUE(f.Choose("photo.jpg", test::MakePicture(300, 200, [](int x, int y) {
                           return RGB(x % 97 * 2, y % 53 * 4, (x / 30 + y / 30) % 2 ? 220 : 20);
                         })));
    Session& s = f.s();
    s.saveFolder = dir.path();
    s.panel.Text42.SetText("150");
    s.panel.Text43.SetText("90");
    s.panel.Text45.SetText("40");
    Command2Click(s);
    s.renderWidth = 512;
    s.brush = brush;
    Command9Click(s);
    ASSERT_EQ(dir.Names().size(), 1u);
    files.push_back(test::ReadBytes(dir.path() / *dir.Names().begin()));
  }
  EXPECT_EQ(files[0], files[1]);
}

TEST(PadBrush, NeedsLessMemoryThanTheFineBrushFrom2048) {
  for (const int width : {2048, 4096, 8192}) {
    for (const double aspect : {0.75, 1.5}) {
      EXPECT_LT(RenderMemory(width, aspect, Brush::kPad), RenderMemory(width, aspect, Brush::kFine))
          << width << " " << aspect;
    }
  }
  // The grids have room for the largest enlarged stroke below the last row a centre falls on.
  const GridSize g = RenderGridSize(4096, 0.75, Brush::kPad);
  EXPECT_EQ(g.width, 4096 + 11 + 132);
  EXPECT_EQ(g.height, 3072 + 7 + 132);
}

}  // namespace
}  // namespace nb
