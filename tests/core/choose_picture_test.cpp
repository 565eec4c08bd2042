/*
 * Drives ChoosePicture through test::Fixture, whose fake services record messages and beeps and
 * whose reader serves pictures by name. A successful choice sets Aspect, resizes the pad Picture4
 * to 516 wide, fills the width and height boxes, and asks kPortrait when the picture is taller
 * than wide. It ends with a single beep. Choosing again resets the work-state flags, the save
 * counter and the start values of most controls. A failed read changes nothing in the session.
 * IsPictureName decides which files are listed.
 */
#include "core/choose_picture.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace nb {
namespace {

// In these cases Aspect is height / width, capped at 0.75. A square 300x300 picture and a tall
// 480x640 one both get 0.75, while 4000x1 gives 1/4000. The expected pad heights match Aspect x
// 510 rounded up: 0.6 x 510 = 306, and 0.75 x 510 = 382.5 gives 383. For 4000x1, 0.1275 gives 1.
TEST(ChoosePicture, SizesAspectPadAndPortraitMessage) {
  struct Case {
    int w, h;
    double aspect;
    int padHeight;  // whole pixels of Aspect x 510
    bool portrait;
  } cases[] = {
      {640, 480, 0.75, 383, false}, {1000, 600, 0.6, 306, false},
      {300, 300, 0.75, 383, false}, {480, 640, 0.75, 383, true},
      {1, 1, 0.75, 383, false},     {4000, 1, 0.00025, 1, false},
      {1, 4000, 0.75, 383, true},   {7499, 5624, 5624.0 / 7499, 383, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    test::Fixture f;
    ASSERT_TRUE(f.Choose("photo.jpg", test::Uniform(c.w, c.h, 9, 9, 9)));
    const Session& s = f.s();
    EXPECT_DOUBLE_EQ(*s.st.Aspect, c.aspect);
    EXPECT_EQ(s.Picture4.Width(), 516);
    EXPECT_EQ(s.Picture4.Height(), c.padHeight);
    EXPECT_EQ(s.panel.Text2.Text(), std::to_string(c.w));
    EXPECT_EQ(s.panel.Text3.Text(), std::to_string(c.h));
    EXPECT_EQ(f.services.messages,
              c.portrait ? std::vector<std::string>{kPortrait} : std::vector<std::string>{});
    EXPECT_EQ(f.services.beeps, 1);
  }
}

// Every flag, counter, slider and list is dirtied before the second choice, so each expectation
// below shows a value that the choice itself restored.
TEST(ChoosePicture, ResetsSettingsFlagsAndCounter) {
  test::Fixture f;
  ASSERT_TRUE(f.Choose("a.jpg", test::Uniform(64, 48, 1, 2, 3)));
  Session& s = f.s();
  ControlPanel& p = s.panel;
  s.st.SourceLoaded = s.st.PadSaved = s.st.FullSizeSaved = s.st.FullSizeDone = true;
  s.st.CanvasCaptured = true;
  s.st.SaveCount = 7;
  s.st.AvgGray = 100;
  p.HScroll3.SetValue(10);
  p.HScroll11.SetValue(900);
  p.HScroll6.SetValue(-20);
  p.Combo1.SetText("加減");
  p.Combo2.SetText("何か");
  p.Text35.SetText("9");
  p.Text42.SetText("typed");  // its slider stands at its start value already
  s.Picture4.PSet(3, 3, 0);
  ASSERT_TRUE(f.Choose("b.bmp", test::Uniform(64, 48, 1, 2, 3)));
  EXPECT_EQ(s.st.FileName, "b.bmp");
  EXPECT_FALSE(s.st.SourceLoaded || s.st.PadSaved || s.st.FullSizeSaved || s.st.FullSizeDone);
  EXPECT_TRUE(s.st.CanvasCaptured);  // left alone
  EXPECT_EQ(s.st.SaveCount, 0);
  EXPECT_EQ(s.st.AvgGray, 0);
  // These boxes are back at their sliders' start values, 85, 250, 0 and 5, even where only the
  // slider or only the box was changed.
  EXPECT_EQ(p.Text5.Text(), "85");
  EXPECT_EQ(p.Text27.Text(), "250");
  EXPECT_EQ(p.Text1.Text(), "0");
  EXPECT_EQ(p.Text35.Text(), "5");
  EXPECT_EQ(p.Text42.Text(), "typed");
  EXPECT_EQ(p.Combo1.Text(), "乗除");
  EXPECT_EQ(p.Combo2.Text(), "線描");
  // The pad is cleared to white, so the pixel set at (3, 3) is gone.
  EXPECT_EQ(s.Picture4.PointAt(3, 3), kWhite);
  EXPECT_FALSE(s.Picture4.AutoRedraw());
}

// Both refusals return false without a beep. Each adds one message naming the file, the first
// beginning with kCannotRead. The earlier picture, flags, sliders and pad pixels all stay as they
// were.
TEST(ChoosePicture, AnUnreadableFileChangesNothing) {
  test::Fixture f;
  ASSERT_TRUE(f.Choose("good.jpg", test::Uniform(640, 480, 50, 60, 70)));
  Session& s = f.s();
  s.st.SourceLoaded = true;
  s.st.SaveCount = 2;
  s.panel.HScroll3.SetValue(40);
  s.Picture4.PSet(5, 5, 123);
  const int beeps = f.services.beeps;
  f.services.messages.clear();

  // The fixture's reader knows no "missing.jpg"; an empty picture is refused as well.
  EXPECT_FALSE(ChoosePicture(s, "pictures", "missing.jpg"));
  // The file exists for the reader, but an empty Picture is still refused.
  f.files["empty.jpg"] = Picture{};
  EXPECT_FALSE(ChoosePicture(s, "pictures", "empty.jpg"));

  ASSERT_EQ(f.services.messages.size(), 2u);
  EXPECT_EQ(f.services.messages[0].rfind(kCannotRead, 0), 0u);
  EXPECT_NE(f.services.messages[0].find("missing.jpg"), std::string::npos);
  EXPECT_NE(f.services.messages[1].find("empty.jpg"), std::string::npos);
  EXPECT_EQ(f.services.beeps, beeps);
  EXPECT_EQ(s.st.FileName, "good.jpg");
  EXPECT_TRUE(s.st.SourceLoaded);
  EXPECT_EQ(s.st.SaveCount, 2);
  EXPECT_EQ(s.panel.HScroll3.Value(), 40);
  EXPECT_EQ(s.Picture1.Width(), 640);
  EXPECT_EQ(s.Picture4.PointAt(5, 5), 123);
}

TEST(ChoosePicture, WarningsOfTheReadingFollowTheChoiceNamingThePhoto) {
  test::Fixture f;
  // This loader ignores its path and int arguments. Any name therefore yields a 48x64 picture with
  // a colour note and two warnings.
  f.services.loader = [](const std::string&, int) {
    LoadResult r;
    r.ok = true;
    r.picture = test::Uniform(48, 64, 1, 2, 3);
    r.colour = {"odd profile", false};
    r.warnings = {"first why", "second why"};
    return r;
  };
  ASSERT_TRUE(ChoosePicture(f.s(), "pictures", "tall.jpg"));
  // After the portrait question; the choice still ends with its beep and the picture shown.
  EXPECT_EQ(f.services.messages,
            (std::vector<std::string>{kPortrait, "tall.jpg: first why", "tall.jpg: second why"}));
  EXPECT_EQ(f.services.beeps, 1);
  EXPECT_EQ(f.s().Picture1.Width(), 48);
  // The colour note from the LoadResult is kept in pictureColour as it came.
  EXPECT_EQ(f.s().pictureColour.profile, "odd profile");
  EXPECT_FALSE(f.s().pictureColour.converted);
}

// jpg, jpeg, bmp and png match in any letter case. The name needs something before the dot, and
// the extension must come last: ".jpg" and "f.jpg.txt" are refused, and gif is not listed.
TEST(ChoosePicture, ListsPictureNamesInAnyCase) {
  struct Case {
    const char* name;
    bool shown;
  } cases[] = {{"a.jpg", true},  {"A.JPG", true}, {"b.Bmp", true},
               {"c.jpeg", true}, {"d.PNG", true}, {"e.gif", false},
               {".jpg", false},  {"jpg", false},  {"f.jpg.txt", false}};
  for (const Case& c : cases) EXPECT_EQ(IsPictureName(c.name), c.shown) << c.name;
}

}  // namespace
}  // namespace nb
