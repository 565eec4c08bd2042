/*
 * Tests Command2Click, the press that samples the chosen picture, builds level and contour masks,
 * draws the lines on the pad and beeps once. It shares state through the session's panel controls
 * and the WorkState flags SourceLoaded, FullSizeSaved, PadSaved and CanvasCaptured. Sampling runs
 * only when no source is loaded or after a full-size save, and a pad or full-size save makes the
 * next press clear the pad's persistent image first. Without a picture the press only posts
 * kChoosePicture.
 */
#include "line/line_drawing.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace nb {
namespace {

constexpr uint32_t Rgb(int r, int g, int b) {
  return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16;
}

// 516 x 387 samples one to one (a step of 1 pixel each way, Aspect 0.75).
constexpr int kW = 516, kH = 387;

// Dark grey with a one-pixel red line at column 100: at the default density 85 the line's
// pixels are contour pixels, their neighbours (three differing cells each) are not.
Picture RedLine() {
  return test::MakePicture(
      kW, kH, [](int x, int) { return x == 100 ? Rgb(166, 10, 10) : Rgb(20, 20, 20); });
}

// Counts marks over the whole grid, beyond the work area too, so stray marks there would show.
int MaskCount(const WorkState& st) {
  int n = 0;
  for (int y = 0; y < WorkGrid<int>::kHeight; ++y)
    for (int x = 0; x < WorkGrid<int>::kWidth; ++x) n += st.LineMask(x, y);
  return n;
}

// With no picture the press posts one message, does not beep and leaves the panel and work state
// as they were.
TEST(Command2, WithoutAPictureAsksForOneAndChangesNothing) {
  test::Fixture f;
  Session& s = f.s();
  s.panel.HScroll3.SetValue(40);
  s.panel.Text5.SetText("12");
  s.panel.HScroll2.SetValue(100);
  Command2Click(s);
  ASSERT_EQ(f.services.messages.size(), 1u);
  EXPECT_EQ(f.services.messages[0], kChoosePicture);
  EXPECT_EQ(f.services.beeps, 0);
  EXPECT_EQ(s.panel.Text5.Text(), "12");
  EXPECT_EQ(s.panel.HScroll2.Value(), 100);
  EXPECT_EQ(s.panel.Text15.Text(), "");
  EXPECT_FALSE(s.st.SourceLoaded);
  EXPECT_EQ(s.st.ContourDensity, 0);
}

// The density slider's default 85 overrides the typed 30, and Text5 is rewritten to match. At 85
// the line's red 166 against grey 20 is a contour, and 166, 10, 10 scaled by 1.5 and floored gives
// 249, 15, 15. Row 0 is never tested, so 383 cells of column 100 are marked, and grey 20 becomes
// line colour 30.
TEST(Command2, FirstPressSamplesAndDrawsContourLines) {
  test::Fixture f;
  ASSERT_TRUE(f.Choose("line.bmp", RedLine()));
  Session& s = f.s();
  const int beepsBefore = f.services.beeps;
  s.st.CanvasCaptured = true;
  s.panel.HScroll4.SetValue(300);
  s.panel.Text5.SetText("30");  // the slider's 85 wins
  Command2Click(s);
  EXPECT_TRUE(f.services.messages.empty());
  EXPECT_EQ(f.services.beeps, beepsBefore + 1);
  EXPECT_TRUE(s.st.SourceLoaded);
  EXPECT_FALSE(s.st.CanvasCaptured);
  EXPECT_EQ(s.st.ContourDensity, 85);
  EXPECT_EQ(s.panel.Text5.Text(), "85");
  EXPECT_EQ(s.panel.Text12.Text(), "150");
  EXPECT_EQ(s.panel.HScroll2.Value(), 506);
  EXPECT_EQ(s.panel.HScroll4.Value(), 0);
  EXPECT_EQ(MaskCount(s.st), 383);  // rows 1..383 of column 100
  EXPECT_EQ(s.Picture4.PointAt(100, 1), Rgb(249, 15, 15));
  EXPECT_EQ(s.Picture4.PointAt(100, 0), kWhite);
  EXPECT_EQ(s.Picture4.PointAt(99, 1), kWhite) << "the grey preview was cleared";
  EXPECT_EQ(s.st.LineR(50, 50), 30);
  EXPECT_EQ(s.Picture4.Width(), 516);
  EXPECT_EQ(s.Picture4.Height(), 383);
}

// Text15 holds the red average, 203 for a uniform 200 picture. It is unchanged after the second
// press because resampling the same picture gives the same sums.
TEST(Command2, SamplesOnlyWhenTheSourceIsNotLoaded) {
  struct Case {
    const char* when;
    bool sourceLoaded, fullSizeSaved, samples;
  } cases[] = {
      {"second press", true, false, false},
      {"after a full-size render", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    test::Fixture f;
    ASSERT_TRUE(f.Choose("p.bmp", test::Uniform(640, 480, 200, 100, 50)));
    Session& s = f.s();
    Command2Click(s);
    ASSERT_EQ(s.panel.Text15.Text(), "203");
    // A saturation change made between the presses.
    s.st.SrcR(10, 10) = 240;
    s.panel.HScroll6.SetValue(10);
    s.st.SourceLoaded = c.sourceLoaded;
    s.st.FullSizeSaved = c.fullSizeSaved;
    Command2Click(s);
    EXPECT_EQ(s.st.SrcR(10, 10), c.samples ? 200 : 240);
    EXPECT_EQ(s.panel.HScroll6.Value(), c.samples ? 0 : 10);
    EXPECT_EQ(s.panel.Text1.Text(), c.samples ? "0" : "10");
    EXPECT_EQ(s.panel.Text15.Text(), "203") << "the same averages";
    EXPECT_TRUE(s.st.SourceLoaded);
    EXPECT_FALSE(s.st.FullSizeSaved);
  }
}

// Either save flag makes the press clear the pad, after which AutoRedraw is off and the lines
// reach only the screen. Both flags are cleared afterwards in every case.
TEST(Command2, ClearsThePadAfterASave) {
  struct Case {
    bool padSaved, fullSizeSaved, cleared;
  } cases[] = {{true, false, true}, {false, true, true}, {false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.padSaved << "/" << c.fullSizeSaved);
    test::Fixture f;
    ASSERT_TRUE(f.Choose("line.bmp", RedLine()));
    Session& s = f.s();
    Command2Click(s);
    // What a save leaves: persistence on and the picture in the pad's persistent image.
    s.PersistSketchPad();
    s.Picture4.PSetAt(7, 7, Rgb(1, 2, 3));
    s.st.PadSaved = c.padSaved;
    s.st.FullSizeSaved = c.fullSizeSaved;
    Command2Click(s);
    const uint32_t* image = s.Picture4.Image();
    const int w = s.Picture4.Width();
    if (c.cleared) {
      EXPECT_EQ(image[7 * w + 7], kWhite);
    }
    // Once cleared, the lines go to the screen only.
    EXPECT_EQ(image[1 * w + 100], c.cleared ? kWhite : Rgb(249, 15, 15));
    EXPECT_EQ(s.Picture4.PointAt(100, 1), Rgb(249, 15, 15));
    EXPECT_EQ(s.Picture4.AutoRedraw(), !c.cleared);
    EXPECT_FALSE(s.st.PadSaved);
    EXPECT_FALSE(s.st.FullSizeSaved);
  }
}

// Both pad scroll bars are zeroed, maxima included, only when both values are above zero. In every
// case the pad's offset follows the bars' values.
TEST(Command2, ResetsThePadScrollBarsOnlyWhenBothAreAboveZero) {
  struct Case {
    int h, v;
    bool reset;
  } cases[] = {{10, 20, true}, {10, 0, false}, {0, 20, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << "," << c.v);
    test::Fixture f;
    ASSERT_TRUE(f.Choose("p.bmp", test::Uniform(kW, kH, 20, 20, 20)));
    Session& s = f.s();
    s.panel.HScroll17.SetMax(511);
    s.panel.VScroll2.SetMax(383);
    s.panel.HScroll17.SetValue(c.h);
    s.panel.VScroll2.SetValue(c.v);
    Command2Click(s);
    EXPECT_EQ(s.panel.HScroll17.Max(), c.reset ? 0 : 511);
    EXPECT_EQ(s.panel.VScroll2.Max(), c.reset ? 0 : 383);
    EXPECT_EQ(s.panel.HScroll17.Value(), c.reset ? 0 : c.h);
    EXPECT_EQ(s.panel.VScroll2.Value(), c.reset ? 0 : c.v);
    EXPECT_EQ(s.Picture4.left, -s.panel.HScroll17.Value());
    EXPECT_EQ(s.Picture4.top, -s.panel.VScroll2.Value());
  }
}

// With density 0 the mask stays empty although MarkContours at density 0 would mark this line, and
// the progress slider stays at 0. The press still finishes and beeps.
TEST(Command2, DensityZeroWithoutBoundariesLeavesABlankPad) {
  test::Fixture f;
  ASSERT_TRUE(f.Choose("line.bmp", RedLine()));
  Session& s = f.s();
  const int beepsBefore = f.services.beeps;
  s.panel.HScroll3.SetValue(0);
  Command2Click(s);
  EXPECT_EQ(MaskCount(s.st), 0);
  EXPECT_EQ(s.Picture4.PointAt(100, 10), kWhite);
  EXPECT_EQ(s.st.ContourDensity, 0);
  EXPECT_EQ(s.panel.Text5.Text(), "0");
  EXPECT_EQ(s.panel.HScroll2.Value(), 0);
  EXPECT_EQ(f.services.beeps, beepsBefore + 1);
}

// A typed high boundary of 128 gives level 255 to brightness 200 and 160 to 50. The last cell
// before each change to the right or below is marked, so cells beside column 512 and row 384,
// which hold level 0, are marked too. The line colours are 200 scaled by 1.5, capped at 255, and
// 50 scaled to 75.
TEST(Command2, TypedHighBoundaryDrawsLevelLines) {
  // Bright left half, dark right half; contours off.
  test::Fixture f;
  ASSERT_TRUE(f.Choose("halves.bmp", test::MakePicture(kW, kH, [](int x, int) {
                         return x < 200 ? Rgb(200, 200, 200) : Rgb(50, 50, 50);
                       })));
  Session& s = f.s();
  s.panel.HScroll3.SetValue(0);
  s.panel.Text42.SetText("128");  // typed: the slider stays at 0
  Command2Click(s);
  const WorkState& st = s.st;
  EXPECT_EQ(st.LevelMap(199, 10), 255);
  EXPECT_EQ(st.LevelMap(200, 10), 160);
  EXPECT_EQ(st.LineMask(199, 10), 1);
  EXPECT_EQ(st.LineMask(200, 10), 0);
  EXPECT_EQ(st.LineMask(511, 10), 1) << "column 512 holds level 0";
  EXPECT_EQ(st.LineMask(300, 383), 1) << "row 384 holds level 0";
  EXPECT_EQ(st.LineMask(199, 0), 0);
  EXPECT_EQ(s.Picture4.PointAt(199, 10), Rgb(255, 255, 255)) << "150 % of 200 is past 250";
  EXPECT_EQ(s.Picture4.PointAt(511, 10), Rgb(75, 75, 75));
  EXPECT_EQ(s.Picture4.PointAt(300, 10), kWhite) << "the level preview was cleared";
}

// This type text maps to LineType::kNone, so no level map, contours or line colours are made. The
// grey preview stays, with column 100 at (166+10+10)/3 = 62, and the press still records density
// 85 and beeps.
TEST(Command2, UnknownLineTypeDrawsNothingButStillFinishes) {
  test::Fixture f;
  ASSERT_TRUE(f.Choose("line.bmp", RedLine()));
  Session& s = f.s();
  s.panel.Combo2.SetText("線描・黄");
  s.st.LineR(50, 50) = 7;
  const int beepsBefore = f.services.beeps;
  Command2Click(s);
  EXPECT_EQ(MaskCount(s.st), 0);
  EXPECT_EQ(s.st.LineR(50, 50), 7) << "no line colours";
  EXPECT_EQ(s.Picture4.PointAt(50, 50), Rgb(20, 20, 20)) << "the grey preview stays";
  EXPECT_EQ(s.Picture4.PointAt(100, 50), Rgb(62, 62, 62));
  EXPECT_EQ(s.st.ContourDensity, 85);
  EXPECT_EQ(f.services.beeps, beepsBefore + 1);
}

}  // namespace
}  // namespace nb
