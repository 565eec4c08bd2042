/*
 * Checks that settings text survives a round trip: a Step's Text escapes its value so ParseSteps
 * reads the same value back inside a comma-separated list, every slider accepts exactly its table
 * range under its name and alias, and ApplySetting moves a slider's box while typing in a box
 * leaves the slider alone.
 */
#include "settings/steps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/control_panel.h"
#include "test_support.h"

namespace nb::settings {
namespace {

TEST(Settings, AStepItemGivesTheValueBackAsItIs) {
  const struct {
    const char* value;
    // A comma becomes %2C and a percent sign %25, while '=', spaces and other characters stay, so
    // "%2C" is written "%252C" and reads back as three characters rather than a comma.
    const char* item;  // Step::Text()
  } cases[] = {
      {"12,5", "Text42=12%2C5"},       {"50%", "Text42=50%25"}, {"%2C", "Text42=%252C"},
      {",,%%", "Text42=%2C%2C%25%25"}, {"", "Text42="},         {"a=b", "Text42=a=b"},
      {"ü, 加減", "Text42=ü%2C 加減"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const Step step{nullptr, {"Text42", c.value}};
    EXPECT_EQ(step.Text(), c.item);
    std::vector<Step> read;
    std::string error;
    // Between two other steps, the escaped commas must not split the item: exactly three steps
    // come back.
    ASSERT_TRUE(ParseSteps("line," + step.Text() + ",save", &read, &error)) << error;
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[1].setting.value, c.value);
  }
  std::vector<Step> read;
  std::string error;
  // The draws that steps undone in the window used.
  ASSERT_TRUE(ParseSteps("line,skip:3,surface", &read, &error)) << error;
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[1].command, nullptr);
  EXPECT_EQ(read[1].skipDraws, 3u);
  EXPECT_EQ(read[1].Text(), "skip:3");
  // Written before commas were: a % that writes neither is itself.
  ASSERT_TRUE(ParseSteps("Text42=50%,Text43=%2c%41%", &read, &error)) << error;
  EXPECT_EQ(read[0].setting.value, "50%");
  // The lowercase "%2c" still reads as a comma, while "%41" and the trailing "%" stay as written.
  EXPECT_EQ(read[1].setting.value, ",%41%");
}

TEST(Settings, EverySliderTakesItsRangeByNameAndAlias) {
  for (const Slider* s : Catalog().Sliders()) {
    std::vector<std::string> names{s->Info().name};
    if (*s->Info().alias) names.push_back(s->Info().alias);
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      Setting set;
      std::string error;
      for (int v : {s->TableMin(), s->TableMax()}) {
        EXPECT_TRUE(ParseSetting(name + "=" + std::to_string(v), &set, &error)) << error;
      }
      // One past either end must fail, so both table bounds are inclusive.
      for (int v : {s->TableMin() - 1, s->TableMax() + 1}) {
        EXPECT_FALSE(ParseSetting(name + "=" + std::to_string(v), &set, &error)) << v;
      }
    }
  }
}

TEST(Settings, SliderMovesItsBoxAndTypingLeavesTheSlider) {
  test::Fixture f;
  ASSERT_TRUE(f.Choose("a.jpg", test::Uniform(40, 30, 10, 20, 30)));
  ControlPanel& p = f.s().panel;
  auto apply = [&p](const std::string& item) {
    Setting set;
    std::string error;
    ASSERT_TRUE(ParseSetting(item, &set, &error)) << error;
    ApplySetting(p, set);
  };
  apply("contour=40");
  EXPECT_EQ(p.HScroll3.Value(), 40);
  EXPECT_EQ(p.Text5.Text(), "40");
  apply("Text5=abc");
  EXPECT_EQ(p.Text5.Text(), "abc");
  EXPECT_EQ(p.HScroll3.Value(), 40);
  apply("HScroll6=-20");
  EXPECT_EQ(p.Text1.Text(), "-20");
  // As in the window, a slider set to the value it has runs no Change: a typed box stays.
  apply("Text12=77");
  apply("line-red=150");
  EXPECT_EQ(p.HScroll8.Value(), 150);
  EXPECT_EQ(p.Text12.Text(), "77");
  apply("surface-type=加減");
  apply("Combo2=何か");
  EXPECT_EQ(p.Combo1.Text(), "加減");
  EXPECT_EQ(p.Combo2.Text(), "何か");
}

}  // namespace
}  // namespace nb::settings
