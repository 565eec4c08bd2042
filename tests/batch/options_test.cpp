/*
 * Checks ParseOptions, which turns the words after the paint command into a ParseResult: an action
 * (run, help, version or usage error), the Options a run uses, and an error text otherwise. Most
 * tests feed tables of argument lists through it and compare fields or search the error for
 * phrases, so wording changes in the parser must be made here too. Two tests read UsageText
 * against OptionTable, Commands and the control catalog, keeping the help in step with what the
 * parser and the controls accept.
 */
#include "batch/options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <utility>

#include "core/control_panel.h"
#include "output/commands.h"
#include "test_support.h"

namespace nb::batch {
namespace {

using Args = std::vector<std::string>;

// Gives each parsed step as its Text(), in order, so a step list compares as plain strings; list
// controls come back in their recorded form, as the alias test below shows.
std::vector<std::string> StepTexts(const Options& o) {
  std::vector<std::string> v;
  for (const Step& s : o.steps) v.push_back(s.Text());
  return v;
}

// With no step option the list is line, surface, save; --auto puts auto in place of line and
// surface; --full-size turns the final save into full and leaves an earlier save alone, as in the
// fifth case. A second --steps replaces the first whole, and Combo2=none is recorded with an empty
// value.
TEST(BatchOptions, StepOptionsMakeTheStepList) {
  const struct {
    Args args;
    std::vector<std::string> steps;
  } cases[] = {
      {{"a.jpg"}, {"line", "surface", "save"}},
      {{"--auto", "a.jpg"}, {"auto", "save"}},
      {{"--full-size", "a.jpg"}, {"line", "surface", "full"}},
      {{"--auto", "--full-size", "a.jpg"}, {"auto", "full"}},
      {{"--steps", "surface,save,line,save", "--full-size", "a.jpg"},
       {"surface", "save", "line", "full"}},
      {{"--steps=line,contour=40,Text5=abc,save", "a.jpg"},
       {"line", "contour=40", "Text5=abc", "save"}},
      {{"--steps", "full,auto,saturation,blend", "--steps", "line", "a.jpg"}, {"line"}},
      {{"--steps", "surface-type=加減,Combo2=none,HScroll6=-20", "a.jpg"},
       {"surface-type=加減", "Combo2=", "HScroll6=-20"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const ParseResult r = ParseOptions(c.args);
    // The assertion stops a case whose parse failed before its options are read, and prints the
    // parser's error.
    ASSERT_EQ(r.action, ParseResult::Action::kRun) << r.error;
    EXPECT_EQ(StepTexts(r.options), c.steps);
  }
}

// All three lists must give the same Options: values written as the next word, after '=' or glued
// to a short option (-oout, -j3), photos before, between or after options, and '--' ending the
// options. Repeated --set items keep the order they were given in.
TEST(BatchOptions, ReadsValuesAttachedOrSeparate) {
  for (const Args& args : {
           Args{"--seed", "12", "-o", "out", "--format", "png", "--report", "-", "-j", "3", "-q",
                "--set", "contour=7", "--set", "Text1=x", "--threads", "5", "a.jpg", "b.bmp"},
           Args{"a.jpg", "--seed=12", "-oout", "--format=png", "--report=-", "-j3", "--quiet",
                "--set=contour=7", "b.bmp", "--threads=5", "--set", "Text1=x"},
           Args{"--output", "out", "--jobs", "3", "--seed", "12", "-q", "--report", "-", "--format",
                "png", "--set", "contour=7", "--set=Text1=x", "--threads", "5", "--", "a.jpg",
                "b.bmp"},
       }) {
    SCOPED_TRACE(testing::PrintToString(args));
    const ParseResult r = ParseOptions(args);
    ASSERT_EQ(r.action, ParseResult::Action::kRun) << r.error;
    const Options& o = r.options;
    EXPECT_EQ(o.photos, (std::vector<std::string>{"a.jpg", "b.bmp"}));
    EXPECT_EQ(o.seed, 12u);
    EXPECT_EQ(o.outputDir, "out");
    EXPECT_EQ(o.format, Format::kPng);
    EXPECT_EQ(o.reportPath, "-");
    EXPECT_EQ(o.jobs, 3);
    EXPECT_EQ(o.threads, 5);
    EXPECT_TRUE(o.quiet);
    ASSERT_EQ(o.settings.size(), 2u);
    EXPECT_EQ(o.settings[0].Text(), "contour=7");
    EXPECT_EQ(o.settings[1].Text(), "Text1=x");
  }
}

// Everything after '--' is a photo even when it looks like an option, and a lone '-' before it is
// a photo too. The defaults read here: no seed, output to '.', BMP, no report, jobs and threads 0
// (a value -j and --threads themselves refuse), not quiet, no settings.
TEST(BatchOptions, DefaultsAndPhotosThatLookLikeOptions) {
  const ParseResult r = ParseOptions({"-", "--", "-q", "--seed"});
  ASSERT_EQ(r.action, ParseResult::Action::kRun) << r.error;
  const Options& o = r.options;
  EXPECT_EQ(o.photos, (std::vector<std::string>{"-", "-q", "--seed"}));
  EXPECT_FALSE(o.seed.has_value());
  EXPECT_EQ(o.outputDir, ".");
  EXPECT_EQ(o.format, Format::kBmp);
  EXPECT_FALSE(o.reportPath.has_value());
  EXPECT_EQ(o.jobs, 0);
  EXPECT_EQ(o.threads, 0);
  EXPECT_FALSE(o.quiet);
  EXPECT_TRUE(o.settings.empty());
}

// --files-from may stand without photos, and a later one replaces an earlier; -0 sets
// nulSeparated. --shard K/N fills index and count with K from 1 to N, up to UINT64_MAX on both
// sides, and accepts --seed before or after it, seed 0 included.
TEST(BatchOptions, PhotosFromAListAndShards) {
  const struct {
    Args args;
    std::vector<std::string> photos;
    std::optional<std::string> list;
    bool nul;
    std::optional<std::pair<uint64_t, uint64_t>> shard;
  } cases[] = {
      {{"--files-from", "list.txt"}, {}, "list.txt", false, {}},
      {{"--files-from=-", "-0"}, {}, "-", true, {}},
      {{"a.jpg", "--files-from", "l", "b.jpg"}, {"a.jpg", "b.jpg"}, "l", false, {}},
      {{"--files-from", "a", "--files-from", "b"}, {}, "b", false, {}},
      {{"--seed", "1", "--shard", "1/1", "a.jpg"}, {"a.jpg"}, {}, false, {{1, 1}}},
      {{"--seed=1", "--shard=3/4", "a.jpg"}, {"a.jpg"}, {}, false, {{3, 4}}},
      {{"--shard", "4/4", "--seed", "0", "a.jpg"}, {"a.jpg"}, {}, false, {{4, 4}}},
      {{"--seed", "1", "--shard", "18446744073709551615/18446744073709551615", "a.jpg"},
       {"a.jpg"},
       {},
       false,
       {{UINT64_MAX, UINT64_MAX}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const ParseResult r = ParseOptions(c.args);
    ASSERT_EQ(r.action, ParseResult::Action::kRun) << r.error;
    const Options& o = r.options;
    EXPECT_EQ(o.photos, c.photos);
    EXPECT_EQ(o.filesFrom, c.list);
    EXPECT_EQ(o.nulSeparated, c.nul);
    ASSERT_EQ(o.shard.has_value(), c.shard.has_value());
    if (c.shard) {
      EXPECT_EQ(o.shard->index, c.shard->first);
      EXPECT_EQ(o.shard->count, c.shard->second);
    }
  }
}

// For each table entry the help must show its name, after ', ' when a short name precedes it, then
// its argument word and a space, plus the first 20 characters of its help line; the long name is
// preferred when there is one.
TEST(BatchOptions, HelpListsEveryOptionOfTheTableWithItsValue) {
  const std::string help = UsageText();
  for (const OptionDef& d : OptionTable()) {
    const std::string name = *d.longName ? d.longName : d.shortName;
    SCOPED_TRACE(name);
    std::string shown = std::string(*d.shortName && *d.longName ? ", " : "") + name;
    if (*d.arg) shown += std::string(" ") + d.arg;
    EXPECT_NE(help.find(shown + " "), std::string::npos);
    EXPECT_NE(help.find(d.help.substr(0, 20)), std::string::npos);
    // Every name in the table is taken by the parser.
    Args args{name};
    // A dummy 'x' satisfies options that take a value; any error other than 'unknown option', such
    // as a missing photo, still shows the name was recognised.
    if (*d.arg) args.push_back("x");
    EXPECT_EQ(ParseOptions(args).error.find("unknown option"), std::string::npos);
  }
}

TEST(BatchOptions, HelpAndVersion) {
  EXPECT_EQ(ParseOptions({"--help"}).action, ParseResult::Action::kHelp);
  // -h wins over the photo before it and the unknown option after it: the result is help, not a
  // usage error.
  EXPECT_EQ(ParseOptions({"a.jpg", "-h", "--bogus"}).action, ParseResult::Action::kHelp);
  EXPECT_EQ(ParseOptions({"--version"}).action, ParseResult::Action::kVersion);
}

// --width is kept as typed, a number or photo; stepsGiven stays false without any step option, so
// the painting named by --like supplies its steps, while --full-size alone sets it. photoShape and
// padBrush stay unset unless --shape or --brush is given, and then hold whether the photo's shape
// or the pad brush was chosen.
TEST(BatchOptions, WidthUprightAndSettingsThatTravel) {
  const ParseResult a = ParseOptions({"--width", "8192", "--upright", "--like", "x.png", "a.jpg"});
  ASSERT_EQ(a.action, ParseResult::Action::kRun) << a.error;
  EXPECT_EQ(a.options.width, "8192");
  EXPECT_EQ(a.options.upright, true);
  EXPECT_EQ(a.options.likePath, "x.png");
  EXPECT_FALSE(a.options.stepsGiven) << "the painting's own steps are used";
  EXPECT_FALSE(a.options.photoShape.has_value());
  const ParseResult b = ParseOptions({"--width=photo", "--full-size", "a.jpg"});
  ASSERT_EQ(b.action, ParseResult::Action::kRun) << b.error;
  EXPECT_EQ(b.options.width, "photo");
  EXPECT_FALSE(b.options.upright.has_value());
  for (const auto& [given, own] : {std::pair{"photo", true}, std::pair{"4:3", false}}) {
    const ParseResult c = ParseOptions({"--shape", given, "a.jpg"});
    ASSERT_EQ(c.action, ParseResult::Action::kRun) << c.error;
    EXPECT_EQ(c.options.photoShape, own) << given;
  }
  EXPECT_FALSE(a.options.padBrush.has_value());
  for (const auto& [given, pad] : {std::pair{"pad", true}, std::pair{"fine", false}}) {
    const ParseResult c = ParseOptions({"--brush", given, "a.jpg"});
    ASSERT_EQ(c.action, ParseResult::Action::kRun) << c.error;
    EXPECT_EQ(c.options.padBrush, pad) << given;
  }
  EXPECT_TRUE(b.options.stepsGiven);
  // A preset or a painting may bring the seed a shard needs; no photo to save a preset.
  for (const Args& args : {Args{"--shard", "1/2", "--like", "x.png", "a.jpg"},
                           Args{"--save-preset", "p.json", "--set", "contour=40"}}) {
    EXPECT_EQ(ParseOptions(args).action, ParseResult::Action::kRun);
  }
}

// Each case must end in a usage error whose text holds every listed phrase, so messages keep
// naming the allowed steps, ranges and spellings. Step names, control names and list values are
// case-sensitive, skip: counts from 1, numbers must be whole and within the control's range, and
// values holding control characters are refused with each character named.
TEST(BatchOptions, UsageErrorsNameWhatIsAllowed) {
  const struct {
    Args args;
    std::vector<std::string> says;
  } cases[] = {
      {{}, {"no photo"}},
      {{"--auto"}, {"no photo"}},
      {{"--steps", "line,paint", "a.jpg"},
       {"unknown step 'paint'", "line, surface, auto, saturation, blend, save, full"}},
      {{"--steps", "line,,save", "a.jpg"}, {"an empty step", "line, surface"}},
      {{"--steps", "line,", "a.jpg"}, {"an empty step"}},
      {{"--steps", "", "a.jpg"}, {"empty", "line, surface"}},
      {{"--steps", "Line", "a.jpg"}, {"unknown step 'Line'"}},
      {{"--steps", "line,skip:0,surface", "a.jpg"}, {"'skip:0'", "from 1"}},
      {{"--steps", "skip:,surface", "a.jpg"}, {"'skip:'", "from 1"}},
      {{"--steps", "skip:-2,surface", "a.jpg"}, {"'skip:-2'", "from 1"}},
      {{"--steps", "skip:2x", "a.jpg"}, {"'skip:2x'", "from 1"}},
      {{"--set", "contour=101", "a.jpg"}, {"contour (HScroll3)", "from 0 to 100"}},
      {{"--set", "HScroll3=-1", "a.jpg"}, {"from 0 to 100"}},
      {{"--set", "saturation=-21", "a.jpg"}, {"from -20 to 20"}},
      {{"--set", "density=0", "a.jpg"}, {"density (HScroll14)", "from 1 to 10"}},
      {{"--set", "surface-red=1001", "a.jpg"}, {"from 0 to 1000"}},
      {{"--set", "contour=5.5", "a.jpg"}, {"whole number from 0 to 100"}},
      {{"--set", "contour=", "a.jpg"}, {"whole number"}},
      {{"--set", "contour=40x", "a.jpg"}, {"whole number"}},
      {{"--steps", "line,blend=11", "a.jpg"}, {"blend (HScroll5)", "from 0 to 10"}},
      {{"--set", "colour=5", "a.jpg"},
       {"unknown control 'colour'", "contour, blend", "high, mid, low", "line-type, surface-type",
        "HScroll3", "Text5", "Combo1"}},
      {{"--set", "text5=1", "a.jpg"}, {"unknown control 'text5'"}},
      {{"--set", "contour", "a.jpg"}, {"'contour' is not NAME=VALUE"}},
      {{"--set", "=5", "a.jpg"}, {"is not NAME=VALUE"}},
      {{"--seed", "-1", "a.jpg"}, {"from 0 to 9007199254740991"}},
      {{"--seed", "9007199254740992", "a.jpg"}, {"from 0 to 9007199254740991"}},
      {{"--seed", "99999999999999999999999", "a.jpg"}, {"from 0 to 9007199254740991"}},
      {{"--seed=", "a.jpg"}, {"--seed takes"}},
      {{"a.jpg", "--seed"}, {"--seed needs a value"}},
      {{"-j", "0", "a.jpg"}, {"from 1 to 256"}},
      {{"--jobs=257", "a.jpg"}, {"from 1 to 256"}},
      {{"-jx", "a.jpg"}, {"from 1 to 256"}},
      {{"--threads", "0", "a.jpg"}, {"--threads", "from 1 to 256"}},
      {{"--threads=257", "a.jpg"}, {"from 1 to 256"}},
      {{"--format", "jpg", "a.jpg"}, {"bmp or png"}},
      {{"--format=BMP", "a.jpg"}, {"bmp or png"}},
      {{"-o", "", "a.jpg"}, {"needs a folder"}},
      {{"--report=", "a.jpg"}, {"--report needs"}},
      {{"--auto", "--steps", "line", "a.jpg"}, {"cannot be combined"}},
      {{"--full-size", "--steps", "line,surface", "a.jpg"}, {"save step"}},
      {{"--frobnicate", "a.jpg"}, {"unknown option '--frobnicate'"}},
      {{"-x", "a.jpg"}, {"unknown option '-x'"}},
      {{"--quiet=yes", "a.jpg"}, {"unknown option '--quiet=yes'"}},
      {{"--files-from"}, {"--files-from needs a value"}},
      {{"--files-from="}, {"--files-from needs a file name or -"}},
      {{"-0", "a.jpg"}, {"-0 needs --files-from"}},
      {{"-0x", "--files-from", "l"}, {"unknown option '-0x'"}},
      {{"--seed", "1", "--shard", "0/3", "a.jpg"}, {"--shard takes K/N", "1 <= K <= N"}},
      {{"--seed", "1", "--shard", "4/3", "a.jpg"}, {"--shard takes K/N"}},
      {{"--seed", "1", "--shard", "1/0", "a.jpg"}, {"--shard takes K/N"}},
      {{"--seed", "1", "--shard", "0/0", "a.jpg"}, {"--shard takes K/N"}},
      {{"--seed", "1", "--shard", "one/two", "a.jpg"}, {"--shard takes K/N"}},
      {{"--seed", "1", "--shard=2", "a.jpg"}, {"--shard takes K/N"}},
      {{"--seed", "1", "--shard", "1/4/5", "a.jpg"}, {"--shard takes K/N"}},
      {{"--seed", "1", "--shard", "-1/4", "a.jpg"}, {"--shard takes K/N"}},
      {{"--seed", "1", "--shard", "1/", "a.jpg"}, {"--shard takes K/N"}},
      {{"--seed", "1", "--shard", "/4", "a.jpg"}, {"--shard takes K/N"}},
      {{"--seed", "1", "--shard", "1 /4", "a.jpg"}, {"--shard takes K/N"}},
      {{"--shard", "1/2", "a.jpg"}, {"--shard needs --seed"}},
      {{"--width", "511", "a.jpg"}, {"--width takes a whole number from 512 to 8192, or photo"}},
      {{"--width", "8193", "a.jpg"}, {"from 512 to 8192"}},
      {{"--width", "1024.0", "a.jpg"}, {"from 512 to 8192"}},
      {{"--width", "Photo", "a.jpg"}, {"or photo"}},
      {{"--width=", "a.jpg"}, {"--width takes"}},
      {{"--upright=yes", "a.jpg"}, {"unknown option '--upright=yes'"}},
      {{"--shape", "square", "a.jpg"}, {"--shape takes photo or 4:3, not 'square'"}},
      {{"--shape=", "a.jpg"}, {"--shape takes photo or 4:3"}},
      {{"--shape", "4:5", "a.jpg"}, {"--shape takes"}},
      {{"--brush", "coarse", "a.jpg"}, {"--brush takes pad or fine, not 'coarse'"}},
      {{"--brush=", "a.jpg"}, {"--brush takes pad or fine"}},
      {{"--preset=", "a.jpg"}, {"--preset needs a file name"}},
      {{"--like=", "a.jpg"}, {"--like needs"}},
      {{"--save-preset", "p.json", "a.jpg"}, {"--save-preset paints no photo"}},
      {{"--save-preset", "p.json", "--like", "x.png"}, {"cannot be combined"}},
      // A line end would make the rest of the value a setting of its own in the Settings entry.
      {{"--set", "Text12=150\nHScroll8=0", "a.jpg"},
       {"--set 'Text12=150\nHScroll8=0': holds a control character, line feed (U+000A)"}},
      {{"--set", "Text5=a\tb\rc\td\x1b", "a.jpg"},
       {"holds control characters, tab (U+0009), carriage return (U+000D), U+001B"}},
      {{"--set", "Combo1=\xc2\x85", "a.jpg"}, {"holds a control character, U+0085"}},
      {{"--set", "Text5=\x7f", "a.jpg"}, {"U+007F"}},
      {{"--steps", "line,Text12=1\n,save", "a.jpg"},
       {"'Text12=1\n': holds a control character, line feed (U+000A)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const ParseResult r = ParseOptions(c.args);
    ASSERT_EQ(r.action, ParseResult::Action::kUsageError);
    // Each phrase is searched separately, so the error may carry more text around them.
    for (const std::string& s : c.says) EXPECT_NE(r.error.find(s), std::string::npos) << r.error;
  }
}

// A typed text may hold the list's comma, and the percent sign that writes it: both come back.
// A list takes its entries, or an alias recorded as its entry, in --set and --steps alike.
TEST(BatchOptions, ListsTakeTheirEntriesOrAnAlias) {
  // Each input and the text it is recorded as: English aliases map to the list's own entries,
  // plain and none to the empty text, and an entry given as itself stays as it is.
  const struct {
    std::string item, recorded;
  } cases[] = {
      {"surface-type=add", "surface-type=加減"},
      {"surface-type=multiply", "surface-type=乗除"},
      {"Combo1=random", "Combo1=乱数"},
      {"surface-type=plain", "surface-type="},
      {"surface-type=乱数", "surface-type=乱数"},
      {"line-type=brightness", "line-type=線描"},
      {"line-type=red", "line-type=線描・赤"},
      {"line-type=green", "line-type=線描・緑"},
      {"Combo2=blue", "Combo2=線描・青"},
      {"line-type=none", "line-type="},
      {"line-type=線描・緑", "line-type=線描・緑"},
  };
  // Every item is tried both as a --set value and inside a --steps list, and must be recorded the
  // same way in both.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    const ParseResult set = ParseOptions({"--set", c.item, "a.jpg"});
    ASSERT_EQ(set.action, ParseResult::Action::kRun) << set.error;
    ASSERT_EQ(set.options.settings.size(), 1u);
    EXPECT_EQ(set.options.settings[0].Text(), c.recorded);
    const ParseResult steps = ParseOptions({"--steps", "line," + c.item + ",save", "a.jpg"});
    ASSERT_EQ(steps.action, ParseResult::Action::kRun) << steps.error;
    EXPECT_EQ(StepTexts(steps.options), (std::vector<std::string>{"line", c.recorded, "save"}));
  }
  // The expected refusal names the control and its numbered name, then the list's entries and
  // aliases in order; 'surface-type=' itself is refused, so an empty value is reached only through
  // plain, or none for line-type.
  const std::string surface =
      "surface-type (Combo1) takes 加減, 乗除, 乱数, add, multiply, random, plain (empty)";
  const std::string line =
      "line-type (Combo2) takes 線描, 線描・赤, 線描・緑, 線描・青, "
      "brightness, red, green, blue, none (empty)";
  const struct {
    Args args;
    std::string says;
  } refused[] = {
      {{"--set", "surface-type=foo"}, "'surface-type=foo': " + surface},
      {{"--set", "surface-type="}, "'surface-type=': " + surface},
      {{"--set", "Combo1=Add"}, "'Combo1=Add': " + surface},
      {{"--set", "surface-type=red"}, "'surface-type=red': " + surface},  // another list's
      {{"--set", "line-type=線描 "}, "'line-type=線描 ': " + line},
      {{"--steps", "line-type=purple,line"}, "'line-type=purple': " + line},
      {{"--steps", "line,Combo2=線色"}, "'Combo2=線色': " + line},
  };
  // Unlike the earlier error table this compares the whole message, so a refused list value must
  // produce exactly this text and nothing more.
  for (const auto& c : refused) {
    SCOPED_TRACE(c.says);
    Args args = c.args;
    args.push_back("a.jpg");
    const ParseResult r = ParseOptions(args);
    ASSERT_EQ(r.action, ParseResult::Action::kUsageError);
    EXPECT_EQ(r.error, c.says);
  }
}

// The help must name every command's step followed by a space, every text box, and the list
// entries and alias lines.
TEST(BatchOptions, HelpNamesEveryStepControlAndRange) {
  const std::string help = UsageText();
  for (const CommandDef& c : Commands()) {
    EXPECT_NE(help.find(std::string(c.step) + " "), std::string::npos) << c.step;
  }
  // Each slider's range stands right after its name or alias.
  for (const Slider* s : Catalog().Sliders()) {
    // A slider with an alias is looked up by the alias, one without by its name.
    const std::string name = *s->Info().alias ? s->Info().alias : s->Info().name;
    const std::string range =
        std::to_string(s->TableMin()) + " to " + std::to_string(s->TableMax());
    bool found = false;
    // Each place the name and a space occur is tried until one whose text up to the next comma or
    // line end holds 'min to max'; when neither follows, find gives npos and substr takes the rest
    // of the help.
    for (size_t at = help.find(name + " "); at != std::string::npos && !found;
         at = help.find(name + " ", at + 1)) {
      const size_t end = help.find_first_of(",\n", at);
      found = help.substr(at, end - at).find(range) != std::string::npos;
    }
    EXPECT_TRUE(found) << name << " " << range;
  }
  for (const TextBox* b : Catalog().Boxes()) {
    EXPECT_NE(help.find(b->Info().name), std::string::npos) << b->Info().name;
  }
  for (const char* item :
       {"加減", "乗除", "乱数", "線描・赤", "line-type", "surface-type", "add = 加減",
        "plain = the empty text", "red = 線描・赤", "none = the empty text"}) {
    EXPECT_NE(help.find(item), std::string::npos) << item;
  }
}

}  // namespace
}  // namespace nb::batch
