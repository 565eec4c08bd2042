/*
 * Checks how a photo's shape, its height over its width, steers a painting. It covers the aspect
 * with and without squeezing to 4:3, and the stroke and contour counts scaled to keep a 4:3
 * painting's density. The later cases drive a whole choice through test::Fixture to check the pad,
 * scroll bar and grids it sizes. They also check that a photo more than four times as tall as wide
 * is refused at its own shape but taken squeezed, and that the pad's unsaved flag follows drawing,
 * keeping and choosing.
 */
#include "core/shape.h"

#include <gtest/gtest.h>

#include "core/choose_picture.h"
#include "test_support.h"

namespace nb {
namespace {

// The aspect is h/w, and squeezed it is capped at 0.75: 800x800 gives 0.75, or 1 at its own shape,
// while 1000x600's 0.6 is left alone. Squeezed holds exactly when the own aspect passes 0.75.
TEST(PhotoShape, AspectIsCappedOnlyWhenSqueezed) {
  struct Case {
    double w, h;
    double squeezed, own;
  } cases[] = {{640, 480, 0.75, 0.75}, {1000, 600, 0.6, 0.6},      {800, 800, 0.75, 1},
               {400, 500, 0.75, 1.25}, {300, 600, 0.75, 2},        {1000, 872, 0.75, 0.872},
               {100, 400, 0.75, 4},    {4000, 1, 0.00025, 0.00025}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(AspectOf(c.w, c.h, false), c.squeezed) << c.w << "x" << c.h;
    EXPECT_DOUBLE_EQ(AspectOf(c.w, c.h, true), c.own) << c.w << "x" << c.h;
    EXPECT_EQ(Squeezed(c.w, c.h), c.own > 0.75) << c.w << "x" << c.h;
  }
}

// The count grows with the aspect over 0.75 and never shrinks: 100000 at 1.25 is 166666.67,
// rounded to 166667, while 3 at 0.875 is exactly 3.5 and 1 at 1.875 is 2.5, which go to 4 and 2.
TEST(PhotoShape, StrokesKeepTheDensityOfA43Painting) {
  struct Case {
    int n0;
    double aspect;
    int last;
  } cases[] = {
      {100000, 0.75, 100000}, {100000, 0.5, 100000},  // never fewer for a wide photo
      {100000, 1, 133333},    {100000, 1.25, 166667}, {100000, 4, 533333},
      {400000, 1, 533333},    {400000, 2, 1066667},   {1600000, 1, 2133333},
      {3, 0.875, 4},          {1, 1.875, 2},  // halves go to the even number
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StrokesAtShape(c.n0, c.aspect), c.last) << c.n0 << " at " << c.aspect;
  }
}

// The inverse scaling: 80000 at aspect 1 becomes 80000 x 0.75 = 60000, and aspects at or below
// 0.75 keep the count.
TEST(PhotoShape, ContourCountIsBroughtToA43Area) {
  struct Case {
    double count, aspect, want;
  } cases[] = {{80000, 0.75, 80000}, {80000, 0.6, 80000}, {80000, 1, 60000}, {80000, 1.5, 40000}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(ContourCountAtShape(c.count, c.aspect), c.want) << c.aspect;
  }
}

// With the choice, the pad and the grids follow the photo's shape, turned first with upright.
TEST(PhotoShape, ChoiceSizesPadScrollAndGridsToThePhoto) {
  struct Case {
    int w, h;
    bool upright;
    double aspect;
    int padHeight, scrollMax, gridRows;
  } cases[] = {
      {640, 480, false, 0.75, 383, 0, 791},   {800, 800, false, 1, 510, 125, 791},
      {400, 500, false, 1.25, 638, 253, 791},  // 4:5
      {400, 500, true, 0.8, 408, 23, 791},     // turned: 5:4, still taller than 4:3
      {300, 600, false, 2, 1020, 635, 1047},   // 1:2: the grids grow
      {300, 600, true, 0.5, 255, 0, 791},      // turned: 2:1
      {100, 400, false, 4, 2040, 1655, 2071},  // the tallest taken
      {100, 500, true, 0.2, 102, 0, 791},      // 1:5 turned is wide enough
  };
  // Pad height follows the aspect, 0.75 giving 383 and 2 giving 1020; the scroll maximum is that
  // height less 385, never below 0, so 638 gives 253. Grid rows stay at 791 until a tall shape
  // needs more.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (c.upright ? " upright" : ""));
    test::Fixture f;
    f.s().photoShape = true;
    f.s().upright = c.upright;
    ASSERT_TRUE(f.Choose("photo.jpg", test::Uniform(c.w, c.h, 9, 9, 9)));
    const Session& s = f.s();
    EXPECT_DOUBLE_EQ(*s.st.Aspect, c.aspect);
    EXPECT_EQ(s.Picture4.Width(), 516);
    EXPECT_EQ(s.Picture4.Height(), c.padHeight);
    EXPECT_EQ(s.panel.VScroll2.Max(), c.scrollMax);
    EXPECT_EQ(s.panel.VScroll2.Value(), 0);
    EXPECT_EQ(s.st.Paint.Height(), c.gridRows);
    EXPECT_EQ(s.st.LineMask.Height(), c.gridRows);
    // Painted at its own shape, a portrait is not squeezed: there is nothing to ask.
    EXPECT_EQ(f.services.messages, std::vector<std::string>{});
  }
}

TEST(PhotoShape, APhotoMoreThanFourTimesAsTallAsWideIsRefused) {
  test::Fixture f;
  Session& s = f.s();
  ASSERT_TRUE(f.Choose("wide.jpg", test::Uniform(64, 48, 1, 2, 3)));
  s.photoShape = true;
  f.services.messages.clear();
  f.services.beeps = 0;
  // At 100x500 the aspect is 5, past the limit of 4, so the choice fails with one message naming
  // the file and its size, and no beep.
  EXPECT_FALSE(f.Choose("tall.jpg", test::Uniform(100, 500, 1, 2, 3)));
  EXPECT_EQ(f.services.messages,
            std::vector<std::string>{std::string(kTooSlender) + "\ntall.jpg\n100 x 500"});
  // The photo chosen before stays, as it was.
  EXPECT_EQ(s.st.FileName, "wide.jpg");
  EXPECT_DOUBLE_EQ(*s.st.Aspect, 0.75);
  EXPECT_EQ(s.Picture4.Height(), 383);
  EXPECT_EQ(f.services.beeps, 0);
  // Squeezed, the same photo is taken as it always was.
  s.photoShape = false;
  f.services.messages.clear();
  EXPECT_TRUE(f.Choose("tall.jpg", test::Uniform(100, 500, 1, 2, 3)));
  EXPECT_EQ(f.services.messages, std::vector<std::string>{kPortrait});
}

// Drawing with PSet or Cls marks the pad unsaved, while KeepSketchPad and a fresh choice clear the
// flag.
TEST(PhotoShape, ThePadIsUnsavedFromTheFirstDrawingToTheNextSave) {
  test::Fixture f;
  Session& s = f.s();
  EXPECT_FALSE(s.PaintingUnsaved());  // nothing chosen
  ASSERT_TRUE(f.Choose("photo.jpg", test::Uniform(64, 48, 1, 2, 3)));
  EXPECT_FALSE(s.PaintingUnsaved());
  s.Picture4.PSet(3, 3, 0);
  EXPECT_TRUE(s.PaintingUnsaved());
  s.KeepSketchPad();
  EXPECT_FALSE(s.PaintingUnsaved());
  s.Picture4.Cls();
  EXPECT_TRUE(s.PaintingUnsaved());
  ASSERT_TRUE(f.Choose("photo.jpg", test::Uniform(64, 48, 1, 2, 3)));
  EXPECT_FALSE(s.PaintingUnsaved());
}

}  // namespace
}  // namespace nb
