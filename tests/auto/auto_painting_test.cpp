#include "auto/auto_painting.h"

#include <gtest/gtest.h>

#include <functional>

#include "output/full_size.h"
#include "test_support.h"

namespace nb {
namespace {

// Settings that the run must leave shown, whatever the picture.
void ExpectFinalSettings(const ControlPanel& p) {
  EXPECT_EQ(p.HScroll14.Value(), 5);
  EXPECT_EQ(p.Text35.Text(), "5");
  for (const Slider* sl : {&p.HScroll5, &p.HScroll6, &p.HScroll7, &p.HScroll15, &p.HScroll16}) {
    EXPECT_EQ(sl->Value(), 0) << sl->Info().name;
  }
  for (const TextBox* b : {&p.Text1, &p.Text37, &p.Text42, &p.Text43, &p.Text45}) {
    EXPECT_EQ(b->Text(), "0") << b->Info().name;
  }
}

int LinePixels(const Session& s) {
  int n = 0;
  for (int y = 0; y <= LastOf(s.Aspect() * 511); ++y)
    for (int x = 0; x <= 511; ++x) n += s.st.LineMask(x, y);
  return n;
}

TEST(Command4, WithoutAPictureAsksForOne) {
  test::Fixture f;
  Command4Click(f.s());
  EXPECT_EQ(f.services.messages, std::vector<std::string>{kChoosePicture});
  EXPECT_EQ(f.services.beeps, 0);
  EXPECT_EQ(f.s().panel.HScroll11.Value(), 250);
}

TEST(Command4, ShowsTheSettingsItDerivedAndPaintedWith) {
  struct Case {
    int gray;  // a uniform grey photo
  } cases[] = {{0}, {60}, {128}, {200}, {250}, {255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gray);
    test::Fixture f;
    ASSERT_TRUE(f.Choose("photo.jpg", test::Uniform(640, 480, c.gray, c.gray, c.gray)));
    Session& s = f.s();
    s.panel.Combo2.SetText("何か");  // the mode draws contours whatever the line type
    s.panel.HScroll7.SetValue(30);
    Command4Click(s);
    const ControlPanel& p = s.panel;
    const AutoFactors want = DeriveAutoFactors(s.st.AvgGray);
    const int surface = static_cast<int>(RoundHalfEven(100 * want.surface));
    const int line = static_cast<int>(RoundHalfEven(100 * want.line));
    for (const Slider* sl : {&p.HScroll11, &p.HScroll12, &p.HScroll13}) {
      EXPECT_EQ(sl->Value(), surface);
      EXPECT_EQ(sl->Box()->Text(), TextOf(surface));
    }
    for (const Slider* sl : {&p.HScroll8, &p.HScroll9, &p.HScroll10}) {
      EXPECT_EQ(sl->Value(), line);
      EXPECT_GE(sl->Value(), 0);
    }
    EXPECT_EQ(s.st.SurfaceFactorR, surface / 100.0);  // strokes use the rounded factor
    // A uniform photo has no contours: density 85 and no line pixels.
    EXPECT_EQ(p.HScroll3.Value(), 85);
    EXPECT_EQ(p.Text5.Text(), "85");
    EXPECT_EQ(LinePixels(s), 0);
    ExpectFinalSettings(p);
    EXPECT_EQ(p.Combo2.Text(), "何か");
    EXPECT_TRUE(s.st.SourceLoaded);
    EXPECT_FALSE(s.st.CanvasCaptured);
    EXPECT_EQ(f.services.beeps, 2);  // the choice and the run
    EXPECT_TRUE(f.services.messages.empty());
  }
}

TEST(Command4, BlackPhotoStaysBlack) {
  test::Fixture f;
  ASSERT_TRUE(f.Choose("black.jpg", test::Uniform(400, 300, 0, 0, 0)));
  Session& s = f.s();
  Command4Click(s);
  EXPECT_EQ(s.panel.HScroll11.Value(), 500);
  EXPECT_EQ(s.panel.HScroll8.Value(), 250);
  for (int y = 0; y < s.Picture4.Height(); ++y)
    for (int x = 0; x <= 511; ++x)
      ASSERT_EQ(s.Picture4.PointAt(x, y) & 0xFFFFFF, 0) << x << "," << y;
}

TEST(Command4, DerivesTheContourDensityFromHowBusyThePictureIs) {
  struct Case {
    const char* what;
    std::function<uint32_t(int, int)> color;
    int density;
  } cases[] = {
      // Each pixel differs from its four edge neighbours: 4 hits, 1 count per pixel.
      {"checkerboard", [](int x, int y) { return ((x + y) % 2) ? 0xFFFFFFu : 0u; },
       static_cast<int>(Floor(85 - 0.862 * (383 * 511) / 10000))},
      // Nine classes 30 apart: every pixel differs from all eight neighbours, the most busy.
      {"nine classes",
       [](int x, int y) { return static_cast<uint32_t>((x % 3 + 3 * (y % 3)) * 30); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::Fixture f;
    ASSERT_TRUE(f.Choose("busy.bmp", test::MakePicture(516, 387, c.color)));  // one cell a pixel
    Session& s = f.s();
    Command4Click(s);
    EXPECT_EQ(s.st.ContourDensity, c.density);
    EXPECT_EQ(s.panel.HScroll3.Value(), c.density);
    EXPECT_EQ(s.panel.Text5.Text(), TextOf(c.density));
    EXPECT_GT(LinePixels(s), 0);
  }
}

// At its own shape a square photo's count covers a third more area; brought back to 4:3, the
// same busy pattern (one cell a pixel) gets the density of its 4:3 painting, 68, where the
// count as measured would give a sparser 62.
TEST(Command4, ASquarePhotoAtItsOwnShapeGetsTheDensityOfA43One) {
  const auto checker = [](int x, int y) { return ((x + y) % 2) ? 0xFFFFFFu : 0u; };
  struct Case {
    int height;
    bool own;
  } cases[] = {{387, false}, {387, true}, {516, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.height << (c.own ? " own shape" : ""));
    test::Fixture f;
    f.s().photoShape = c.own;
    ASSERT_TRUE(f.Choose("busy.bmp", test::MakePicture(516, c.height, checker)));
    Command4Click(f.s());
    EXPECT_EQ(f.s().st.ContourDensity, 68);
  }
}

TEST(Command4, LeavesListsFlagsLevelsAndLineColoursAlone) {
  test::Fixture f;
  ASSERT_TRUE(f.Choose("photo.jpg", test::Uniform(640, 480, 90, 120, 150)));
  Session& s = f.s();
  s.panel.Combo1.SetText("加減");
  s.st.PadSaved = true;
  s.st.LevelMap(10, 10) = 160;
  s.st.LineR(10, 10) = 77;
  Command4Click(s);
  EXPECT_EQ(s.panel.Combo1.Text(), "加減");
  EXPECT_TRUE(s.st.PadSaved);
  EXPECT_FALSE(s.st.FullSizeDone);
  EXPECT_EQ(s.st.LevelMap(10, 10), 160);
  EXPECT_EQ(s.st.LineR(10, 10), 77);
  // "加減" keeps the multiplicative base fill: row 0 is never stroked.
  const AutoFactors a = DeriveAutoFactors(s.st.AvgGray);
  EXPECT_EQ(s.Picture4.PointAt(5, 0), RGB(a.surface * 90, a.surface * 120, a.surface * 150));
}

TEST(Command4, ASecondRunKeepsTheUnroundedLineText) {
  test::Fixture f;
  ASSERT_TRUE(f.Choose("photo.jpg", test::Uniform(640, 480, 100, 110, 120)));
  Session& s = f.s();
  Command4Click(s);
  const int slider = s.panel.HScroll8.Value();
  EXPECT_EQ(s.panel.Text12.Text(), TextOf(slider));
  Command4Click(s);
  const double exact = 100 * DeriveAutoFactors(s.st.AvgGray).line;
  ASSERT_NE(exact, RoundHalfEven(exact));
  EXPECT_EQ(s.panel.HScroll8.Value(), slider);
  EXPECT_EQ(s.panel.Text12.Text(), TextOf(exact));
}

TEST(Command4, RunsAtOnceAfterAFullSizeSave) {
  test::Fixture f;
  ASSERT_TRUE(f.Choose("photo.jpg", test::Uniform(64, 48, 100, 110, 120)));
  Session& s = f.s();
  s.saveFolder = testing::TempDir();
  Command4Click(s);
  Command9Click(s);
  ASSERT_FALSE(s.st.SourceLoaded);
  ASSERT_EQ(s.Picture4.Width(), 1028);
  f.services.messages.clear();
  Command4Click(s);
  EXPECT_TRUE(f.services.messages.empty());
  EXPECT_TRUE(s.st.SourceLoaded);
  EXPECT_FALSE(s.st.FullSizeSaved);
  EXPECT_EQ(s.Picture4.Width(), 516);
  EXPECT_EQ(s.panel.HScroll17.Max(), 0);
  EXPECT_EQ(s.panel.VScroll2.Max(), 0);
  std::filesystem::remove(std::filesystem::path(testing::TempDir()) / "NB1photo 1.BMP");
}

}  // namespace
}  // namespace nb
