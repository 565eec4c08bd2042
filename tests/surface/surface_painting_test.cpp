/*
 * Tests Command3Click, the surface-painting command, through the Scene and Fixture helpers:
 * refusals that show one message and leave every control and flag alone, slider values that
 * replace typed ones, the re-plot of line pixels by line type, clearing the sketch pad only after
 * a save, and strokes that differ between two runs. Each test sets controls or work-state flags
 * before the click and reads the panel, the work state and the pad afterwards.
 */
#include "surface/surface_painting.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "surface/scene.h"

namespace nb {
namespace {

using test::ColorOf;
using test::Fixture;
using test::Rgb;
using test::Scene;

TEST(Command3, ChecksShowTheirMessageAndChangeNothing) {
  struct Case {
    const char* name;
    std::function<void(Fixture&)> prepare;
    const char* message;
  } cases[] = {
      {"no picture", [](Fixture&) {}, kChoosePicture},
      {"not sampled", [](Fixture& f) { f.Choose("a.bmp", test::Uniform(8, 6, 1, 2, 3)); },
       kLoadWithLines},
      {"after a full-size save",
       [](Fixture& f) {
         f.Choose("a.bmp", test::Uniform(8, 6, 1, 2, 3));
         f.s().st.FullSizeSaved = f.s().st.FullSizeDone = true;
       },
       kLoadWithLines},
  };
  // Each case starts from a fresh Fixture, so one case's refusal cannot leave state that the next
  // case reads.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    c.prepare(f);
    Session& s = f.s();
    // These marker values must all survive a refusal: any write by the command would show up as a
    // changed flag, slider or box.
    s.st.PadSaved = true;
    s.st.CanvasCaptured = true;
    s.panel.HScroll4.SetValue(7);
    s.panel.HScroll11.SetValue(600);
    s.panel.Text27.SetText("123");
    // The counts are taken after prepare has run, so only the messages and beeps raised by the
    // click itself are compared.
    const size_t messages = f.services.messages.size();
    const int beeps = f.services.beeps;
    const uint64_t pad = s.Picture4.Version();

    Command3Click(s);

    EXPECT_EQ(
        std::vector<std::string>(f.services.messages.begin() + messages, f.services.messages.end()),
        std::vector<std::string>{c.message});
    EXPECT_EQ(f.services.beeps, beeps);
    EXPECT_EQ(s.Picture4.Version(), pad);
    EXPECT_EQ(s.panel.Text27.Text(), "123");
    EXPECT_EQ(s.panel.HScroll4.Value(), 7);
    // A factor still at 0 shows that the percentage boxes were never read into the work state.
    EXPECT_EQ(s.st.SurfaceFactorR, 0);
    EXPECT_TRUE(s.st.PadSaved);
    EXPECT_TRUE(s.st.CanvasCaptured);
  }
}

TEST(Command3, PaintsWithTheSlidersInPlaceOfTypedValues) {
  Scene scene;
  scene.SetSource([](int x, int y) { return Rgb{10 + x % 20, 20 + y % 20, 25}; });
  scene.SetLines([](int x, int y) { return x == 300 || y == 300; });
  Session& s = scene.s();
  ControlPanel& p = s.panel;
  p.HScroll8.SetValue(120);
  p.HScroll11.SetValue(100);
  p.HScroll12.SetValue(300);
  p.HScroll13.SetValue(1000);
  p.HScroll14.SetValue(7);
  // These typed values disagree with the sliders, so the later checks show that the sliders win.
  p.Text27.SetText("999");
  p.Text35.SetText("abc");
  s.st.CanvasCaptured = true;
  const int beeps = scene.services.beeps;

  Command3Click(s);

  EXPECT_TRUE(scene.services.messages.empty());
  EXPECT_EQ(scene.services.beeps, beeps + 1);
  EXPECT_EQ(p.Text12.Text(), "120");
  EXPECT_EQ(p.Text27.Text(), "100");
  EXPECT_EQ(p.Text28.Text(), "300");
  EXPECT_EQ(p.Text29.Text(), "1000");
  EXPECT_EQ(p.Text35.Text(), "7");
  EXPECT_EQ(s.st.SurfaceFactorR, 1);
  EXPECT_EQ(s.st.SurfaceFactorG, 3);
  EXPECT_EQ(s.st.SurfaceFactorB, 10);
  EXPECT_EQ(p.HScroll4.Value(), 1000);
  EXPECT_FALSE(s.st.CanvasCaptured);
  // Column 0 keeps the base fill; the strokes cover the rest.
  EXPECT_EQ(s.Picture4.PointAt(0, 30), ColorOf({10, 3 * 30, 250}));
  EXPECT_NE(s.st.PaintR(200, 200), 0);
}

TEST(Command3, ReplotsLinePixelsBelow250InTheirLineColour) {
  struct Case {
    const char* lineType;
    bool replotted;
  } cases[] = {{"線描", true}, {"線描・青", true}, {"水彩", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lineType);
    Scene scene;
    // Line colours at the default 150 %: (150, 150, 150) and, with a blue of 255, none.
    scene.SetSource([](int x, int y) {
      return x == 200 && y == 100 ? Rgb{100, 100, 170} : Rgb{100, 100, 100};
    });
    // Only two line pixels exist, both on row 100, so the checks below read nothing but the fill
    // and the re-plot there.
    scene.SetLines([](int x, int y) { return y == 100 && (x == 100 || x == 200); });
    Session& s = scene.s();
    s.panel.Combo2.SetText(c.lineType);

    Command3Click(s);

    // Strokes never paint line pixels, so these show what the fill and re-plot left.
    EXPECT_EQ(s.Picture4.PointAt(100, 100),
              c.replotted ? ColorOf({150, 150, 150}) : ColorOf({250, 250, 250}));
    // This pixel's line blue is 255, not below 250, so it keeps the fill under every line type.
    EXPECT_EQ(s.Picture4.PointAt(200, 100), ColorOf({250, 250, 255}));
    EXPECT_EQ(s.st.LineR(100, 100), 150);
    EXPECT_EQ(s.st.LineB(200, 100), 255);
  }
}

TEST(Command3, ClearsTheSketchPadOnlyAfterASave) {
  for (bool padSaved : {false, true}) {
    SCOPED_TRACE(padSaved);
    Scene scene;
    scene.SetSource({10, 10, 10});
    Session& s = scene.s();
    // PersistSketchPad gives a starting point in which the pad keeps its image; the flag decides
    // whether the click clears it.
    s.PersistSketchPad();
    s.st.PadSaved = padSaved;

    Command3Click(s);

    EXPECT_FALSE(s.st.PadSaved);
    EXPECT_EQ(s.Picture4.AutoRedraw(), !padSaved);
    // A cleared pad paints on the screen only; otherwise the painting goes into the image.
    EXPECT_EQ(s.Picture4.Image()[0], padSaved ? kWhite : ColorOf({25, 25, 25}));
    EXPECT_EQ(s.Picture4.Displayed()[0], ColorOf({25, 25, 25}));
  }
}

TEST(Command3, TwoRunsPaintDifferentStrokes) {
  Scene scene;
  scene.SetSource([](int x, int y) { return Rgb{x % 256, y % 256, 90}; });
  Session& s = scene.s();
  Command3Click(s);
  std::vector<double> first;
  // The 512 x 384 block of red paint from the first run is copied, then compared cell by cell with
  // the second run.
  for (int y = 0; y <= 383; ++y) {
    for (int x = 0; x <= 511; ++x) first.push_back(s.st.PaintR(x, y));
  }
  Command3Click(s);
  int changed = 0;
  for (int y = 0, i = 0; y <= 383; ++y) {
    for (int x = 0; x <= 511; ++x) changed += s.st.PaintR(x, y) != first[i++];
  }
  // A floor of 1000 changed cells out of 196,608 shows that the stroke placement differs between
  // runs, not just a stray cell.
  EXPECT_GT(changed, 1000);
}

}  // namespace
}  // namespace nb
