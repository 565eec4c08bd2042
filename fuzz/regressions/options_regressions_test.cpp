// Command lines the batch mode's parser took wrongly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/options.h"

namespace nb::batch {
namespace {

TEST(OptionsRegressions, ASliderValueTakesOneSignAtMost) {
  const char* items[] = {"saturation=+-20", "HScroll6=+-5", "saturation=+-0", "contour=+-0"};
  for (const char* item : items) {
    SCOPED_TRACE(item);
    Setting setting;
    std::string error;
    // Both a refusal and a nonempty message are required, so a parser that fails silently still
    // fails the test.
    EXPECT_FALSE(ParseSetting(item, &setting, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(OptionsRegressions, ASignedSliderValueIsAUsageError) {
  const std::vector<std::vector<std::string>> lines = {
      {"--set", "saturation=+-20", "a.jpg"},
      {"--steps", "line,HScroll6=+-20,surface", "a.jpg"},
      {"--set=HScroll6=+-1", "a.jpg"},
  };
  for (const auto& args : lines) {
    SCOPED_TRACE(args[1]);
    // Each form must reach the same slider check: a separate --set value, an item inside the comma
    // list of --steps, and the joined --set= form.
    EXPECT_EQ(ParseOptions(args).action, ParseResult::Action::kUsageError);
  }
}

}  // namespace
}  // namespace nb::batch
