/*
 * Tests the full-size render command, Command9Click, and the sizing helpers it relies on. Most
 * tests build a Drawn fixture that chooses a picture, points saves at a fresh folder and runs the
 * line drawing, so the session already holds the sampling the render needs. Each test then clicks
 * the command and checks the pad's size, the scroll ranges, the saved BMP and the work-state
 * flags. Other tests pin the numbers from StrokesFor, GridSizeFor and RenderWidthOf, and show how
 * the panel's text boxes steer saturation, levels, lines and blending. They also check that the
 * pad commands refuse after a full render until a new line drawing.
 */
#include "output/full_size.h"

#include <gtest/gtest.h>

#include <string>

#include "adjust/blend.h"
#include "adjust/saturation.h"
#include "line/line_drawing.h"
#include "output/save.h"
#include "output/test_files.h"
#include "surface/surface_painting.h"
#include "test_support.h"

namespace nb {
namespace {

using test::TempFolder;

// A chosen picture, line-drawn, saving into a fresh folder.
struct Drawn : test::Fixture {
  TempFolder dir;
  // Command2Click runs the line drawing, which gives Command9 the sampling its guard asks for.
  // Messages are then cleared, so a test sees only what the render itself reports.
  explicit Drawn(Picture picture, const std::string& name = "photo.jpg") {
    Choose(name, std::move(picture));
    s().saveFolder = dir.path();
    Command2Click(s());
    services.messages.clear();
  }
};

// Red rises with x and green with y, while blue switches between 200 and 30 on a 40-pixel
// checkerboard, which gives the picture edges. For example, x = 40, y = 0 gives (1 + 0) % 2 = 1,
// so blue is 200.
Picture Gradient(int w, int h) {
  return test::MakePicture(w, h, [w, h](int x, int y) {
    return RGB(x * 255.0 / w, y * 255.0 / h, (x / 40 + y / 40) % 2 ? 200 : 30);
  });
}

// The first click has no picture and gets kChoosePicture. The second has a picture but no line
// drawing and gets kLoadWithLines. Beeps are zeroed after choosing, so only these two refusals are
// counted, and neither may beep.
TEST(Command9, GuardsNeedAPictureAndASamplingOrAnEarlierFullSave) {
  test::Fixture f;
  TempFolder dir;
  f.s().saveFolder = dir.path();
  Command9Click(f.s());
  ASSERT_TRUE(f.Choose("photo.jpg", test::Uniform(64, 48, 1, 2, 3)));
  f.services.beeps = 0;
  Command9Click(f.s());
  EXPECT_EQ(f.services.messages, (std::vector<std::string>{kChoosePicture, kLoadWithLines}));
  EXPECT_EQ(f.services.beeps, 0);
  EXPECT_EQ(f.s().Picture4.Width(), 516);
  EXPECT_TRUE(dir.Names().empty());
}

// At the default render width of 1024, a 640 x 480 picture makes the pad 1028 x 771: the width
// plus 4, and 0.75 of 1028 for the height. The scroll maxima are 511 and 383, which is 0.75 x 511
// with the fraction dropped.
TEST(Command9, RendersAtDoubleScaleSavesAndSendsThePadCommandsBack) {
  Drawn f(Gradient(640, 480));
  Session& s = f.s();
  const int beeps = f.services.beeps;
  Command9Click(s);

  ASSERT_TRUE(f.services.messages.empty());
  EXPECT_EQ(f.services.beeps, beeps + 1);
  EXPECT_EQ(s.Picture4.Width(), 1028);
  EXPECT_EQ(s.Picture4.Height(), 771);
  EXPECT_TRUE(s.Picture4.AutoRedraw());
  EXPECT_EQ(s.panel.HScroll17.Max(), 511);
  EXPECT_EQ(s.panel.HScroll17.LargeChange(), 102);
  EXPECT_EQ(s.panel.VScroll2.Max(), 383);
  EXPECT_EQ(s.panel.VScroll2.LargeChange(), 77);
  EXPECT_EQ(s.panel.HScroll4.Value(), 1000);
  EXPECT_TRUE(s.st.FullSizeSaved);
  EXPECT_FALSE(s.st.SourceLoaded);
  EXPECT_TRUE(s.st.FullSizeDone);
  EXPECT_EQ(f.dir.Names(), std::set<std::string>{"NB1photo 1.BMP"});
  const test::Bmp bmp = test::ReadBmp(f.dir / "NB1photo 1.BMP");
  ASSERT_TRUE(bmp.ok);
  EXPECT_EQ(bmp.width, 1028);
  EXPECT_EQ(bmp.height, 771);
  // The file must hold exactly the pad's pixels, so what is shown and what is saved cannot differ.
  EXPECT_TRUE(std::equal(bmp.pixels.begin(), bmp.pixels.end(), s.Picture4.Image()));
  // The render fills the whole area: strokes and fill, no white hole inside.
  EXPECT_NE(bmp.pixels[400 * 1028 + 700], kWhite);

  // The sketch-pad commands refuse until a new line drawing; a second full run goes at once.
  f.services.messages.clear();
  // Commands 3, 5, 6 and 8 all refuse without a beep. Command9 runs again at once and numbers its
  // file 2.
  f.services.beeps = 0;
  Command3Click(s);
  Command5Click(s);
  Command6Click(s);
  Command8Click(s);
  EXPECT_EQ(f.services.messages, std::vector<std::string>(4, kLoadWithLines));
  EXPECT_EQ(f.services.beeps, 0);
  Command9Click(s);
  EXPECT_EQ(f.services.beeps, 1);
  EXPECT_EQ(f.dir.Names(), (std::set<std::string>{"NB1photo 1.BMP", "NB1photo 2.BMP"}));

  // Resampling clears FullSizeSaved and gives the pad back its 516 width without AutoRedraw.
  Command2Click(s);  // samples again and gives the pad its size back
  EXPECT_TRUE(s.st.SourceLoaded);
  EXPECT_FALSE(s.st.FullSizeSaved);
  EXPECT_EQ(s.Picture4.Width(), 516);
  EXPECT_FALSE(s.Picture4.AutoRedraw());
  // Unscrolled, the viewport keeps the full-size range: only scrolled bars are reset.
  EXPECT_EQ(s.panel.HScroll17.Max(), 511);
}

// The two pad saves take the numbers 1 and 2, so the full-size save becomes 3. Pad and full-size
// saves share the one SaveCount.
TEST(Command9, CountsOnFromPadSaves) {
  Drawn f(test::Uniform(80, 60, 10, 20, 30));
  Command6Click(f.s());
  Command6Click(f.s());
  Command9Click(f.s());
  EXPECT_TRUE(f.dir.Names().count("NB1photo 3.BMP"));
  EXPECT_EQ(f.s().st.SaveCount, 3);
}

// Each case sets three boxes on a uniform picture of (50, 100, 150). A saturation of 20 turns that
// colour into (40, 80, 180) at (700, 500), inside the render area. Column 1024 is sampled but lies
// outside the render area, so it keeps 50.
TEST(Command9, ReadsTheBoxesForSaturationLevelsAndLines) {
  struct Case {
    const char* what;
    const char* saturation;  // Text1
    const char* high;        // Text42
    const char* lineType;    // Combo2
    int r, g, b;             // expected source inside the render area
    bool edgeLines;          // column 1023 marked against the unwritten column 1024
  } cases[] = {
      {"as sampled", "0", "0", "線描", 50, 100, 150, false},
      {"saturated by the typed box", "20", "0", "線描", 40, 80, 180, false},
      {"level lines", "0", "100", "線描", 50, 100, 150, true},
      {"no line type", "0", "100", "線描なし", 50, 100, 150, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drawn f(test::Uniform(640, 480, 50, 100, 150));
    Session& s = f.s();
    s.panel.Text1.SetText(c.saturation);
    s.panel.Text42.SetText(c.high);
    s.panel.Combo2.SetText(c.lineType);
    s.st.LevelMap(300, 300) = 80;  // survives unless the level pass runs
    Command9Click(s);
    EXPECT_EQ(s.st.SrcR(700, 500), c.r);
    EXPECT_EQ(s.st.SrcG(700, 500), c.g);
    EXPECT_EQ(s.st.SrcB(700, 500), c.b);
    EXPECT_EQ(s.st.SrcR(1024, 500), 50);  // sampled, never saturated
    const bool levels = std::string(c.high) != "0";
    // With a non-zero Text42 the level pass rewrites the map: 255 here when Combo2 names a line
    // type, 0 when it does not. With "0" the pass does not run and the preset 80 stays.
    EXPECT_EQ(s.st.LevelMap(300, 300), levels && IsLineType(c.lineType) ? 255 : levels ? 0 : 80);
    EXPECT_EQ(s.st.LineMask(500, 400), 0);  // uniform: no contour, no level change
    EXPECT_EQ(s.st.LineMask(1023, 400), c.edgeLines ? 1 : 0);
    EXPECT_EQ(s.st.LineMask(0, 400), 0);
  }
}

// A typed "1" with the slider at 10 blends, so every inner point shows the photo. A typed "0"
// means no blend, and a slider at 0 shows no photo even with "7" typed. After the render, Text37
// shows the slider's value unless "0" was typed.
TEST(Command9, BlendsWhenTheTypedLevelIsNotZero) {
  struct Case {
    const char* typed;
    int slider;
    bool photo;  // the inner render area shows the photo
  } cases[] = {{"1", 10, true}, {"0", 10, false}, {"7", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Drawn f(test::Uniform(640, 480, 50, 100, 150));
    Session& s = f.s();
    s.panel.HScroll5.SetValue(c.slider);
    s.panel.Text37.SetText(c.typed);
    Command9Click(s);
    const uint32_t photo = RGB(50, 100, 150);
    int shown = 0, looked = 0;
    // Samples every 37th row and 41st column inside 1..767 x 1..1023, and counts the points that
    // exactly equal the photo's colour.
    for (int y = 1; y <= 767; y += 37) {
      for (int x = 1; x <= 1023; x += 41, ++looked) shown += s.Picture4.PointAt(x, y) == photo;
    }
    EXPECT_EQ(shown, c.photo ? looked : 0);
    EXPECT_NE(s.Picture4.PointAt(0, 300), photo);  // column 0 keeps the painting
    EXPECT_EQ(s.panel.Text37.Text(), std::string(c.typed) == "0" ? "0" : TextOf(c.slider));
  }
}

// With the additive mode and Text27 to Text29 at 1000 and no lines, every pixel of the 1024 x 768
// area must have each channel at 250 or above.
TEST(Command9, AdditiveAtFullStrengthGivesANearWhiteGround) {
  Drawn f(Gradient(640, 480));
  Session& s = f.s();
  s.panel.Combo1.SetText("加減");
  for (TextBox* b : {&s.panel.Text27, &s.panel.Text28, &s.panel.Text29}) b->SetText("1000");
  s.panel.Combo2.SetText("-");  // no lines
  Command9Click(s);
  for (int y = 0; y <= 767; ++y) {
    for (int x = 0; x <= 1023; ++x) {
      const Channels c = SplitColor(s.Picture4.PointAt(x, y));
      ASSERT_TRUE(c.r >= 250 && c.g >= 250 && c.b >= 250) << x << "," << y;
    }
  }
}

// The count is 100000 at width 512 and grows with (width / 512)^2. For 600 that gives 137329.10,
// which becomes 137329, and for 1000 it gives 381469.73, which becomes 381470.
TEST(StrokesFor, GrowsWithTheSquareOfTheWidthRoundedHalfToEven) {
  struct Case {
    int width, strokes;
  } cases[] = {{512, 100000},    {1024, 400000}, {2048, 1600000}, {4096, 6400000},
               {8192, 25600000}, {600, 137329},  {1000, 381470}};
  for (const Case& c : cases) EXPECT_EQ(StrokesFor(c.width), c.strokes) << c.width;
}

// Every case gives width + 27 by width x aspect + 23. For example, 512 at 1.6 gives 539 by 819.2 +
// 23 = 842.2, which becomes 842.
TEST(GridSizeFor, GivesTheStartSizeAt1024AndRoomForTheStrokesBeyond) {
  struct Case {
    int width;
    double aspect;
    GridSize want;
  } cases[] = {{1024, 0.75, {1051, 791}},  {512, 0.75, {539, 407}}, {4096, 0.75, {4123, 3095}},
               {8192, 0.75, {8219, 6167}}, {512, 1, {539, 535}},    {512, 1.5, {539, 791}},
               {512, 1.6, {539, 842}},     {1024, 1, {1051, 1047}}, {4096, 4, {4123, 16407}}};
  for (const Case& c : cases) {
    const GridSize g = GridSizeFor(c.width, c.aspect);
    EXPECT_EQ(g.width, c.want.width) << c.width << " " << c.aspect;
    EXPECT_EQ(g.height, c.want.height) << c.width << " " << c.aspect;
  }
  // RenderWidthOf clamps to [kMinRenderWidth, kMaxRenderWidth], and 3000 passes through unchanged.
  EXPECT_EQ(RenderWidthOf(100), kMinRenderWidth);
  EXPECT_EQ(RenderWidthOf(100000), kMaxRenderWidth);
  EXPECT_EQ(RenderWidthOf(3000), 3000);
}

// The pad is the width plus 4, and its height is 0.75 of that. The horizontal maximum is the width
// minus 513, held at 0, so 512 has nothing to scroll. The vertical maximum is 0.75 of the
// horizontal one with the fraction dropped.
TEST(Command9, RendersAndSavesAtTheSessionsWidth) {
  struct Case {
    int width;
    int padWidth, padHeight;
    int hMax, vMax;
  } cases[] = {
      {512, 516, 387, 0, 0},  // the viewport has nothing to scroll
      {1024, 1028, 771, 511, 383},
      {2048, 2052, 1539, 1535, 1151},  // 0.75 x 1535 = 1151.25
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    Drawn f(Gradient(640, 480));
    Session& s = f.s();
    s.renderWidth = c.width;
    Command9Click(s);
    ASSERT_TRUE(f.services.messages.empty());
    EXPECT_EQ(s.Picture4.Width(), c.padWidth);
    EXPECT_EQ(s.Picture4.Height(), c.padHeight);
    EXPECT_EQ(s.panel.HScroll17.Max(), c.hMax);
    EXPECT_EQ(s.panel.VScroll2.Max(), c.vMax);
    EXPECT_EQ(s.panel.HScroll4.Value(), 1000);
    EXPECT_GE(s.st.Paint.Width(), GridSizeFor(c.width, 0.75).width);
    const test::Bmp bmp = test::ReadBmp(f.dir / "NB1photo 1.BMP");
    ASSERT_TRUE(bmp.ok);
    EXPECT_EQ(bmp.width, c.padWidth);
    EXPECT_EQ(bmp.height, c.padHeight);
    // Painted to the render's far corner, not just the first 1024 columns.
    const int lastX = c.width - 1, lastY = static_cast<int>(0.75 * lastX);
    EXPECT_NE(s.Picture4.PointAt(lastX - 2, lastY - 2), kWhite);
  }
}

TEST(Command9, WideAspectGivesAShorterFile) {
  // A 1600 x 900 picture has aspect 0.5625, so the height comes from that instead of from 0.75.
  Drawn f(Gradient(1600, 900));
  Command9Click(f.s());
  const test::Bmp bmp = test::ReadBmp(f.dir / "NB1photo 1.BMP");
  ASSERT_TRUE(bmp.ok);
  EXPECT_EQ(bmp.width, 1028);
  EXPECT_EQ(bmp.height, 579);  // 0.5625 x 1028 = 578.25 covers 579 rows
}

// Huge, negative, NaN and overflowing texts go into twelve boxes with the random mode chosen. The
// render must still finish with no message and save exactly one file.
TEST(Command9, AbsurdTypedNumbersStillRenderAndSave) {
  struct Case {
    const char* value;
  } cases[] = {{"1e308"}, {"-1e308"}, {"nan"}, {"99999999999999999999"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Drawn f(Gradient(320, 240));
    Session& s = f.s();
    s.panel.Combo1.SetText("乱数");
    for (TextBox* b : {&s.panel.Text1, &s.panel.Text5, &s.panel.Text12, &s.panel.Text13,
                       &s.panel.Text14, &s.panel.Text27, &s.panel.Text28, &s.panel.Text29,
                       &s.panel.Text35, &s.panel.Text36, &s.panel.Text42, &s.panel.Text43}) {
      b->SetText(c.value);
    }
    Command9Click(s);
    EXPECT_TRUE(f.services.messages.empty());
    EXPECT_EQ(f.dir.Names().size(), 1u);
  }
}

}  // namespace
}  // namespace nb
