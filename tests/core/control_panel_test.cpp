/*
 * Checks the control panel that a fresh test::Fixture builds: each slider's range, steps, start
 * value and linked box, and the items of both lists. It then checks how sliders, boxes and
 * observers behave afterwards. Setting a slider clamps and rounds the value, writes it into the
 * box and notifies observers only on a real change. Typing into a box leaves the slider alone. The
 * file also covers finding controls by name or alias, and the row progress shown on HScroll2.
 */
#include "core/control_panel.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace nb {
namespace {

// HScroll17 and VScroll2 start with a maximum of 0, so they cannot move until a Max is set.
// HScroll1 and VScroll1 start at 185 and 123, and neither has a box.
TEST(ControlPanel, StartUpShowsEveryStartValue) {
  test::Fixture f;
  ControlPanel& p = f.s().panel;
  struct Case {
    const Slider& slider;
    const char* box;  // nullptr when the slider has no box
    int min, max, large, value;
  } cases[] = {
      {p.HScroll3, "85", 0, 100, 5, 85},        {p.HScroll7, "0", 0, 255, 10, 0},
      {p.HScroll15, "0", 0, 255, 10, 0},        {p.HScroll16, "0", 0, 255, 10, 0},
      {p.HScroll8, "150", 0, 500, 25, 150},     {p.HScroll9, "150", 0, 500, 25, 150},
      {p.HScroll10, "150", 0, 500, 25, 150},    {p.HScroll6, "0", -20, 20, 5, 0},
      {p.HScroll14, "5", 1, 10, 1, 5},          {p.HScroll11, "250", 0, 1000, 50, 250},
      {p.HScroll12, "250", 0, 1000, 50, 250},   {p.HScroll13, "250", 0, 1000, 50, 250},
      {p.HScroll5, "0", 0, 10, 1, 0},           {p.HScroll2, nullptr, 0, 511, 1, 0},
      {p.HScroll4, nullptr, 0, 1000, 1, 0},     {p.HScroll17, nullptr, 0, 0, 1, 0},
      {p.VScroll2, nullptr, 0, 0, 1, 0},        {p.HScroll1, nullptr, 0, 2400, 480, 185},
      {p.VScroll1, nullptr, 0, 1850, 370, 123},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slider.Info().name);
    EXPECT_EQ(c.slider.Min(), c.min);
    EXPECT_EQ(c.slider.Max(), c.max);
    EXPECT_EQ(c.slider.LargeChange(), c.large);
    EXPECT_EQ(c.slider.SmallChange(), 1);
    EXPECT_EQ(c.slider.Value(), c.value);
    if (c.box) {
      ASSERT_NE(c.slider.Box(), nullptr);
      EXPECT_EQ(c.slider.Box()->Text(), c.box);
    } else {
      EXPECT_EQ(c.slider.Box(), nullptr);
    }
  }
  EXPECT_EQ(p.Combo1.Text(), "乗除");
  EXPECT_EQ(p.Combo1.Items(), (std::vector<std::string>{"加減", "乗除", "乱数"}));
  EXPECT_EQ(p.Combo2.Text(), "線描");
  EXPECT_EQ(p.Combo2.Items(),
            (std::vector<std::string>{"線描", "線描・赤", "線描・緑", "線描・青"}));
  EXPECT_EQ(p.Text4.Text(), "計算中");
  EXPECT_EQ(p.Text10.Text(), "面描中");
  for (TextBox* b : {&p.Text2, &p.Text3, &p.Text36, &p.Text15, &p.Text16, &p.Text17}) {
    EXPECT_EQ(b->Text(), "") << b->Info().name;
  }
  // Start-up touches no work-state variable.
  EXPECT_FALSE(f.s().st.Aspect.has_value());
  // The pad shows its label at start-up, and no beep is heard.
  EXPECT_EQ(f.s().Picture4.LabelText(), kPadLabel);
  EXPECT_EQ(f.services.beeps, 0);
}

// Observers get the address of the control that changed, and this one counts only HScroll6.
// Setting 0 matches the start value, so it counts nothing. -99 is clamped to -20, the value
// already held, so there is still only one change. NaN ends at 0.
TEST(ControlPanel, SliderChangeRunsOnlyOnAChangeAndClamps) {
  test::Fixture f;
  ControlPanel& p = f.s().panel;
  int changes = 0;
  p.observers.push_back([&](const void* c) { changes += c == &p.HScroll6; });
  p.HScroll6.SetValue(0);
  EXPECT_EQ(changes, 0);
  p.HScroll6.SetValue(-20);
  EXPECT_EQ(p.Text1.Text(), "-20");
  EXPECT_EQ(changes, 1);
  p.HScroll6.SetValue(-99);  // outside the range: clamped, no second change
  EXPECT_EQ(p.HScroll6.Value(), -20);
  EXPECT_EQ(changes, 1);
  p.HScroll3.SetValue(2.5);  // rounded half to even
  EXPECT_EQ(p.HScroll3.Value(), 2);
  p.HScroll3.SetValue(0.0 / 0.0);
  EXPECT_EQ(p.HScroll3.Value(), 0);
}

// Text12 is HScroll8's box. Typing 321 does not move the slider. SetValue(150) is not a change, so
// the typed text stays; 151 overwrites it.
TEST(ControlPanel, TypingIntoABoxLeavesItsSlider) {
  test::Fixture f;
  ControlPanel& p = f.s().panel;
  p.Text12.SetText("321");
  EXPECT_EQ(p.HScroll8.Value(), 150);
  // A slider already at the value keeps the typed text.
  p.HScroll8.SetValue(150);
  EXPECT_EQ(p.Text12.Text(), "321");
  p.HScroll8.SetValue(151);
  EXPECT_EQ(p.Text12.Text(), "151");
}

// The value of HScroll17 or VScroll2 moves the pad by minus that value: 300 puts Picture4.left at
// -300. Lowering the Max below the value pulls it down to the new Max, and the pad follows back to
// 0.
TEST(ControlPanel, MaximumBelowTheValuePullsItDownAndMovesThePad) {
  test::Fixture f;
  Session& s = f.s();
  s.panel.HScroll17.SetMax(511);
  s.panel.HScroll17.SetValue(300);
  EXPECT_EQ(s.Picture4.left, -300);
  s.panel.HScroll17.SetMax(0);
  EXPECT_EQ(s.panel.HScroll17.Value(), 0);
  EXPECT_EQ(s.Picture4.left, 0);
  s.panel.VScroll2.SetMax(383);
  s.panel.VScroll2.SetValue(100);
  EXPECT_EQ(s.Picture4.top, -100);
}

// Both the control name and the alias find the same control. An unknown or empty name gives
// nullptr.
TEST(ControlPanel, FindsControlsByNameAndAlias) {
  test::Fixture f;
  ControlPanel& p = f.s().panel;
  EXPECT_EQ(p.FindSlider("HScroll3"), &p.HScroll3);
  EXPECT_EQ(p.FindSlider("contour"), &p.HScroll3);
  EXPECT_EQ(p.FindSlider("surface-blue"), &p.HScroll13);
  EXPECT_EQ(p.FindBox("Text37"), &p.Text37);
  EXPECT_EQ(p.FindList("line-type"), &p.Combo2);
  EXPECT_EQ(p.FindList("Combo1"), &p.Combo1);
  EXPECT_EQ(p.FindSlider("HScroll99"), nullptr);
  EXPECT_EQ(p.FindSlider(""), nullptr);
}

// After a 640x480 choice, Aspect is 0.75. The expected values match 511 x row / (0.75 x width),
// rounded. For example, 383 / 387 x 511 ≈ 505.7 gives 506; 771 / 771 gives the maximum 511; and
// 767 / 771 gives 508.
TEST(ShowRowProgress, EndsWhereTheRowAndDivisorPutIt) {
  test::Fixture f;
  ASSERT_TRUE(f.Choose("a.bmp", test::Uniform(640, 480, 1, 2, 3)));
  Session& s = f.s();
  struct Case {
    double row, width;
    int want;
  } cases[] = {{383, 516, 506}, {771, 1028, 511}, {0, 516, 0}, {767, 1028, 508}};
  for (const Case& c : cases) {
    s.ShowRowProgress(c.row, c.width);
    EXPECT_EQ(s.panel.HScroll2.Value(), c.want) << c.row << "/" << c.width;
  }
}

}  // namespace
}  // namespace nb
