/*
 * Tests the upright option for portrait photos. With it on, choosing a 300 x 400 photo turns it
 * clockwise, so the session works on a 400-wide picture and sets pictureTurned. SavedPicture then
 * turns the painting back. The main test paints the same portrait twice, once through upright and
 * once already turned by hand, and compares the results. Landscape and square photos are left
 * alone, and with the option off the portrait warning still appears.
 */
#include "output/upright.h"

#include <gtest/gtest.h>

#include "adjust/capture.h"
#include "core/turn.h"
#include "line/line_drawing.h"
#include "surface/surface_painting.h"
#include "test_support.h"

namespace nb {
namespace {

// A 3:4 portrait with features that tell the sides apart.
Picture Portrait() {
  // Red grows with x, green with y, and blue alternates in 30 x 50 blocks, so a mirrored or
  // wrongly turned result cannot match.
  return test::MakePicture(300, 400, [](int x, int y) {
    return RGB(x * 255.0 / 300, y * 255.0 / 400, (x / 30 + y / 50) % 2 ? 210 : 40);
  });
}

TEST(Upright, EqualsPaintingTheTurnedPhotoAndTurningTheFileBack) {
  test::Fixture upright, turned;
  upright.s().upright = true;
  ASSERT_TRUE(upright.Choose("photo.jpg", Portrait()));
  ASSERT_TRUE(turned.Choose("photo.jpg", TurnClockwise(Portrait())));
  EXPECT_TRUE(upright.s().pictureTurned);
  EXPECT_FALSE(turned.s().pictureTurned);
  EXPECT_TRUE(upright.services.messages.empty()) << "no portrait warning once turned";
  EXPECT_EQ(upright.s().Picture1.Width(), 400);

  // Both sessions go through the same line drawing, painting and capture, so the only difference
  // left is the turn.
  for (test::Fixture* f : {&upright, &turned}) {
    Command2Click(f->s());
    Command3Click(f->s());
    // What the pad save does before writing: the painting plotted into the persistent image.
    Session& s = f->s();
    CaptureSketchPad(s);
    s.PersistSketchPad();
    ReplotArea(s.st.Paint, AreaOf(s.Aspect(), 511), s.Picture4, RowProgress());
  }
  const Surface& pad = turned.s().Picture4;
  // Turning the hand-turned session's pad back counterclockwise gives the portrait the upright
  // save must produce, as wide as that pad is tall.
  const Picture want = TurnCounterClockwise(pad.Image(), pad.Width(), pad.Height());
  const Picture got = SavedPicture(upright.s());
  ASSERT_EQ(got.width, want.width);
  ASSERT_EQ(got.height, want.height);
  EXPECT_EQ(got.width, pad.Height());
  EXPECT_TRUE(std::equal(got.colors.begin(), got.colors.end(), want.colors.begin()));
}

TEST(Upright, LeavesLandscapeAndSquarePhotosAsTheyAre) {
  for (auto [w, h] : {std::pair{400, 300}, std::pair{300, 300}}) {
    test::Fixture f;
    f.s().upright = true;
    ASSERT_TRUE(f.Choose("photo.jpg", test::Uniform(w, h, 10, 20, 30)));
    EXPECT_FALSE(f.s().pictureTurned);
    EXPECT_EQ(f.s().Picture1.Width(), w);
    const Picture saved = SavedPicture(f.s());
    // Photos that are not turned are saved at the pad's own size.
    EXPECT_EQ(saved.width, f.s().Picture4.Width());
    EXPECT_EQ(saved.height, f.s().Picture4.Height());
  }
}

TEST(Upright, OffKeepsThePortraitWarning) {
  test::Fixture f;
  ASSERT_TRUE(f.Choose("photo.jpg", Portrait()));
  EXPECT_FALSE(f.s().pictureTurned);
  EXPECT_EQ(f.services.messages, std::vector<std::string>{kPortrait});
}

}  // namespace
}  // namespace nb
