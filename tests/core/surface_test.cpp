#include "core/surface.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace nb {
namespace {

TEST(Surface, FractionalCoordinatesSelectTheContainingPixel) {
  Surface pad(4, 3, kWhite, 0);
  pad.PSet(1.99, 2.5, 7);
  EXPECT_EQ(pad.PointAt(1, 2), 7);
  EXPECT_EQ(pad.Point(1.0, 2.999), 7);
  struct Case {
    double x, y;
  } outside[] = {{-0.01, 0}, {4, 0}, {0, 3}, {3.99, 3.0}, {1e300, 0}, {0, -1e300}};
  for (const Case& c : outside) {
    EXPECT_EQ(pad.Point(c.x, c.y), -1) << c.x << "," << c.y;
    pad.PSet(c.x, c.y, 1);  // does nothing
  }
  EXPECT_EQ(pad.Point(3.5, 2.5), kWhite);
}

TEST(Surface, PersistenceDecidesWhereDrawingGoes) {
  test::Fixture f;
  Session& s = f.s();
  Surface& pad = s.Picture4;
  s.ClearSketchPad();
  pad.PSet(1, 1, 5);  // screen only
  EXPECT_EQ(pad.PointAt(1, 1), 5);
  EXPECT_EQ(pad.Image()[pad.Width() + 1], kWhite);
  s.PersistSketchPad();
  EXPECT_EQ(pad.PointAt(1, 1), kWhite);  // reads the persistent image now
  pad.PSet(2, 2, 9);
  EXPECT_EQ(pad.Image()[2 * pad.Width() + 2], 9u);
  s.ClearSketchPad();
  EXPECT_EQ(pad.PointAt(2, 2), kWhite);
  EXPECT_EQ(pad.Image()[2 * pad.Width() + 2], kWhite);
  EXPECT_FALSE(pad.AutoRedraw());
}

TEST(Surface, ResizeKeepsPixelsAndFillsNewAreaWhite) {
  Surface pad(4, 4, kWhite, 0);
  pad.PSet(3, 3, 1);
  pad.Resize(8, 2.5);
  EXPECT_EQ(pad.Width(), 8);
  EXPECT_EQ(pad.Height(), 3);
  EXPECT_EQ(pad.PointAt(3, 3), -1);
  EXPECT_EQ(pad.PointAt(7, 2), kWhite);
  pad.Resize(0.2, -5);
  EXPECT_EQ(pad.Width(), 1);
  EXPECT_EQ(pad.Height(), 1);
}

}  // namespace
}  // namespace nb
