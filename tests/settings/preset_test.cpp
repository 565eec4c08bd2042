/*
 * Tests presets: how they are taken from a panel, written, read back, refused and applied, and how
 * a painting's PNG entries are read so the same run can be repeated. Most tests build a session
 * with test::Fixture, move its controls, turn the panel into a Preset with PresetFromPanel, pass
 * it through WritePreset and ReadPreset or PresetJson and ParsePreset, apply it to a second,
 * scrambled session, and compare every control of both through AllControls. Refusals are checked
 * by the start of their reason, which names the file first, then the key and its control's label.
 * The PaintItAgain tests feed entries from NubarosEntries to LikeFromEntries or ReadLikeEntries in
 * the same way, and StepBounds checks that one step limit holds for the command line, a preset and
 * a PNG entry.
 */
#include "settings/preset.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "batch/report.h"
#include "batch/runner.h"
#include "core/control_panel.h"
#include "io/bmp_writer.h"
#include "io/picture_writer.h"
#include "io/png_text.h"
#include "io/png_with_text.h"
#include "output/new_file.h"
#include "output/test_files.h"
#include "settings/json_text.h"
#include "settings/like.h"
#include "test_support.h"

namespace nb::settings {
namespace {

// Presets and painting entries as the batch mode runs them.
using namespace nb::batch;
using test::PngEntry;
using test::WritePngWithText;

// Every control of the session's panel as the report gives it: one text to compare.
std::string AllControls(const Session& s) {
  // Only the controls part of the report is used. Comparing their JSON text compares every control
  // in one check, and a failure prints both texts whole.
  PhotoReport r;
  DescribeSession(s, &r);
  return ControlsJson(r.controls);
}

// A panel moved away from the start values in every setting, so that applying a preset must
// set each control rather than find it already right.
void Scramble(ControlPanel& p) {
  // Sliders a preset does not hold stay at their start values: ApplyPreset would not reset them,
  // so moving them would make the comparisons below fail for a reason that has nothing to do with
  // the preset.
  for (Slider* s : p.Sliders()) {
    if (IsPresetSlider(*s)) s->SetValue(s->Max());
  }
  // Texts that no case below sets, so any box or list that a preset fails to write keeps a text
  // that shows up in the comparison.
  p.Text5.SetText("typed");
  p.Text1.SetText("9");
  p.Combo1.SetText("乱数");
  p.Combo2.SetText("線描・青");
}

// The expected list fixes which controls a preset holds and the order they are taken from the
// panel: sliders, then boxes, then lists, each under its control name and not an alias.
TEST(Preset, HoldsTheSlidersWithABoxTheirBoxesAndTheLists) {
  const Preset p = PresetFromPanel(Catalog());
  std::vector<std::string> names;
  for (const auto& s : p.sliders) names.push_back(s.name);
  for (const auto& b : p.boxes) names.push_back(b.name);
  for (const auto& l : p.lists) names.push_back(l.name);
  const std::vector<std::string> expected{
      "HScroll3",  "HScroll5",  "HScroll6",  "HScroll8", "HScroll9",  "HScroll10", "HScroll11",
      "HScroll12", "HScroll13", "HScroll14", "HScroll7", "HScroll15", "HScroll16", "Text5",
      "Text42",    "Text43",    "Text45",    "Text12",   "Text13",    "Text14",    "Text1",
      "Text35",    "Text27",    "Text28",    "Text29",   "Text37",    "Combo2",    "Combo1"};
  EXPECT_EQ(names, expected);
  // A panel holds no steps and no seed, so a preset taken from one leaves both unset.
  EXPECT_FALSE(p.steps);
  EXPECT_FALSE(p.seed);
}

TEST(Preset, WrittenAndReadBackSetsEveryControlAsItWas) {
  // Each case moves the original panel in its own way. The first case moves nothing, so the start
  // values must also survive the round trip.
  const struct {
    const char* what;
    std::function<void(ControlPanel&)> set;
  } cases[] = {
      {"start values", [](ControlPanel&) {}},
      {"sliders at their ends, boxes following",
       [](ControlPanel& p) {
         // Setting a slider rewrites its box with the slider's number, so after this step slider
         // and box agree, and the preset must carry both.
         p.HScroll6.SetValue(-20);
         p.HScroll14.SetValue(10);
         p.HScroll8.SetValue(0);
         p.HScroll11.SetValue(1000);
         p.HScroll3.SetValue(40);
       }},
      {"boxes typed away from their sliders",
       [](ControlPanel& p) {
         // The slider is set first and the box typed after it, so the box no longer shows the
         // slider's value. A preset that wrote only sliders and let their boxes follow would lose
         // these texts.
         p.HScroll3.SetValue(40);
         p.Text5.SetText("77");
         p.Text1.SetText("");
         p.Text12.SetText("abc");
         p.Text35.SetText("１２");  // full-width digits, as a Japanese keyboard types them
       }},
      {"box typed, its slider at the value the scrambled panel has",
       [](ControlPanel& p) {
         // Scramble puts HScroll3 at its maximum, and the refusal cases below give its range as 0
         // to 100. Applying this slider therefore changes nothing, so ApplyPreset must still write
         // Text5 even when the slider already stands where the preset wants it.
         p.HScroll3.SetValue(100);
         p.Text5.SetText("85");
       }},
      {"lists with any text",
       [](ControlPanel& p) {
         // A list may hold any text, including an empty one.
         p.Combo1.SetText("好きな種類");
         p.Combo2.SetText("");
       }},
      {"texts with quotes and backslashes",
       [](ControlPanel& p) {
         // Quotes and backslashes must be escaped when written and unescaped when read. Text37
         // holds something that looks like JSON and must come back as a plain text.
         p.Combo1.SetText("a\"b\\c d");
         p.Text37.SetText("{\"version\": 2}");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The original session is never scrambled. Its controls are the target for both ways of
    // applying the preset below.
    test::Fixture original;
    c.set(original.s().panel);
    const Preset written = PresetFromPanel(original.s().panel);

    test::TempFolder dir;
    ASSERT_TRUE(WritePreset(dir / "mine.json", written).ok());
    const Result<Preset> read = ReadPreset(dir / "mine.json");
    ASSERT_TRUE(read.ok()) << read.status().reason();
    // Comparing the whole Preset checks every slider, box and list entry, as well as the fields no
    // panel holds.
    EXPECT_EQ(*read, written);

    // The target starts scrambled, so every control that matches the original afterwards must have
    // been set by ApplyPreset.
    test::Fixture other;
    Scramble(other.s().panel);
    ApplyPreset(other.s().panel, *read);
    EXPECT_EQ(AllControls(other.s()), AllControls(original.s()));

    // As --set items, for a run that records its settings in its PNG files.
    test::Fixture viaSettings;
    // The second way: PresetSettings turns the preset into NAME=VALUE items, and each item's text
    // goes back through ParseSetting, as a --set item would. Every text a preset writes must
    // therefore parse back into a setting with the same effect.
    Scramble(viaSettings.s().panel);
    for (const Setting& item : PresetSettings(*read)) {
      Setting checked;
      std::string error;
      ASSERT_TRUE(ParseSetting(item.Text(), &checked, &error)) << error;
      ApplySetting(viaSettings.s().panel, checked);
    }
    EXPECT_EQ(AllControls(viaSettings.s()), AllControls(original.s()));
  }
}

// A box pasted into may hold a line end, which a preset cannot: ParsePreset would refuse it.
TEST(Preset, ATextWithAControlCharacterIsNotWritten) {
  test::Fixture f;
  f.s().panel.Text12.SetText("150\nHScroll8=0");
  test::TempFolder dir;
  const Status s = WritePreset(dir / "p.json", PresetFromPanel(f.s().panel));
  ASSERT_FALSE(s.ok());
  // The reason gives the path, then the box with its label, then the character by name and code
  // point.
  EXPECT_EQ(s.reason(), (dir / "p.json").string() +
                            ": boxes.Text12 (線色 ％ 赤): holds a control character, line feed "
                            "(U+000A); a value is one line of text");
  // A refused write leaves no file behind, not even an empty or partial one.
  EXPECT_FALSE(std::filesystem::exists(dir / "p.json"));
}

TEST(Preset, NamesOnlySomeControlsAndLeavesTheOthers) {
  test::Fixture f;
  ControlPanel& p = f.s().panel;
  p.Text12.SetText("typed");
  // contour and surface-type are aliases that must reach HScroll3 and Combo1. The controls that
  // are not named keep what they held before the call.
  const Result<Preset> r = ParsePreset(R"({"version": 1, "sliders": {"contour": 40},
      "boxes": {"Text1": "x"}, "lists": {"surface-type": "加減"}})");
  ASSERT_TRUE(r.ok()) << r.status().reason();
  ApplyPreset(p, *r);
  EXPECT_EQ(p.HScroll3.Value(), 40);
  EXPECT_EQ(p.Text5.Text(), "40");  // the box follows its slider
  EXPECT_EQ(p.Text1.Text(), "x");
  // HScroll6, Combo2 and HScroll8 are not named, so they still show the fixture's start values.
  // Text12 keeps the text typed before the preset was applied.
  EXPECT_EQ(p.HScroll6.Value(), 0);
  EXPECT_EQ(p.Combo1.Text(), "加減");
  EXPECT_EQ(p.Combo2.Text(), "線描");
  EXPECT_EQ(p.Text12.Text(), "typed");
  EXPECT_EQ(p.HScroll8.Value(), 150);
  // Aliases are read, names written.
  EXPECT_EQ(r->sliders, (std::vector<Preset::SliderPosition>{{"HScroll3", 40}}));
  EXPECT_EQ(r->lists, (std::vector<Preset::Text>{{"Combo1", "加減"}}));
}

// StartPreset takes no panel. Comparing it with a fresh session's panel means a start value
// changed in one of the two places and not the other fails here.
TEST(Preset, StartsAsAFreshWindowDoes) {
  test::Fixture f;
  EXPECT_EQ(StartPreset(), PresetFromPanel(f.s().panel));
}

TEST(Preset, SavedFromTheCommandLineIsTheStartWithTheSettingsOverTheBase) {
  Result<Preset> base = ParsePreset(R"({"version": 1, "note": "mine", "seed": 5,
      "sliders": {"HScroll8": 300}, "boxes": {"Text1": "typed"}, "steps": ["auto", "save"]})");
  ASSERT_TRUE(base.ok()) << base.status().reason();
  std::vector<Setting> settings;
  for (const char* item : {"contour=40", "Text5=abc", "surface-type=加減", "HScroll6=5"}) {
    Setting set;
    std::string error;
    ASSERT_TRUE(ParseSetting(item, &set, &error)) << error;
    settings.push_back(set);
  }
  // WithSettings works on the preset alone. The expected value is made by applying the same base
  // and then each setting in turn to a real panel, so both must agree that a later setting wins
  // over the base and over earlier settings.
  const Preset saved = WithSettings(*base, settings);

  test::Fixture f;
  ApplyPreset(f.s().panel, *base);
  for (const Setting& set : settings) ApplySetting(f.s().panel, set);
  Preset expected = PresetFromPanel(f.s().panel);
  // Steps, seed and unknown keys are not panel state, so no panel can give them back. They must
  // come through WithSettings from the base unchanged, and the note keeps its raw JSON text,
  // quotes included.
  expected.steps = base->steps;
  expected.seed = 5;
  expected.unknown = {{"note", R"("mine")"}};
  EXPECT_EQ(saved, expected);
  // HScroll6=5 comes after the base's typed Text1, and moving that slider rewrote the box. The
  // order in which settings are applied therefore decides what Text1 holds.
  EXPECT_EQ(f.s().panel.Text1.Text(), "5");  // the later setting moved the slider, the box followed
}

TEST(Preset, ReadsAFileAnEditorSavedWithAByteOrderMarkAndCrLf) {
  // The three bytes before the brace are the UTF-8 byte order mark. The parser must skip both the
  // mark and the carriage returns instead of refusing them as parse errors.
  const Result<Preset> r = ParsePreset("\xEF\xBB\xBF{\"version\": 1,\r\n\"seed\": 3}\r\n");
  ASSERT_TRUE(r.ok()) << r.status().reason();
  EXPECT_EQ(r->seed, 3u);
}

TEST(Preset, StepsAndSeedTravelWithIt) {
  test::Fixture f;
  Preset p = PresetFromPanel(f.s().panel);
  p.steps = std::vector<std::string>{"line", "contour=40", "Combo2=線描・赤", "surface", "full"};
  // The largest seed must survive PresetJson and ParsePreset without losing a digit. The steps
  // include items that set controls, and these must stay as the text they were given.
  p.seed = kMaxSeed;
  const Result<Preset> r = ParsePreset(PresetJson(p));
  ASSERT_TRUE(r.ok()) << r.status().reason();
  EXPECT_EQ(*r, p);
  // A number whose fraction part is zero is still a whole number and is taken as a seed.
  const Result<Preset> whole = ParsePreset(R"({"version": 1, "seed": 42.0})");
  ASSERT_TRUE(whole.ok()) << whole.status().reason();
  EXPECT_EQ(whole->seed, 42u);
}

// Each preset starts with a good setting, so a preset applied in part would show.
TEST(Preset, ABadValueIsRefusedNamingItsKeyAndNothingIsApplied) {
  // Each reason is searched for, not compared whole, so some cases give only the start of a
  // message, such as the part before the range. HScroll99 and Text5 are not sliders at all, while
  // HScroll2 and VScroll1 are controls that a preset leaves out, and each kind gets its own
  // message. 18446744073709551615 is the largest unsigned 64-bit value and must be refused, not
  // wrapped around.
  const struct {
    const char* rest;  // after {"version": 1, "sliders": {"HScroll8": 300
    const char* named;
  } cases[] = {
      {R"(, "HScroll3": 101}})",
       "sliders.HScroll3 (輪郭 粗密): takes a whole number from 0 to 100, not 101"},
      {R"(, "HScroll10": 501}})", "sliders.HScroll10 (線色 ％ 青): takes a whole number"},
      {R"(, "surface-red": -1}})", "sliders.surface-red (面色 ％ 赤): takes a whole number"},
      {R"(, "HScroll16": 256}})", "sliders.HScroll16 (明度境界 暗): takes a whole number"},
      {R"(, "saturation": -21}})", "sliders.saturation"},
      {R"(, "HScroll3": 40.5}})", "sliders.HScroll3"},
      {R"(, "HScroll3": "40"}})", "sliders.HScroll3"},
      {R"(, "HScroll3": null}})", "sliders.HScroll3"},
      {R"(, "HScroll3": 18446744073709551615}})", "sliders.HScroll3"},
      {R"(, "HScroll99": 1}})", "sliders.HScroll99: no such control"},
      {R"(, "HScroll2": 1}})", "sliders.HScroll2: not a setting a preset holds"},
      {R"(, "VScroll1": 1}})", "sliders.VScroll1: not a setting a preset holds"},
      {R"(, "Text5": 1}})", "sliders.Text5: no such control"},
      {R"(, "contour": 40, "HScroll3": 40}})",
       "sliders.HScroll3 (輪郭 粗密): HScroll3 given twice"},
      {R"(}, "boxes": {"Text5": 85}})", "boxes.Text5 (輪郭 粗密): takes a text"},
      {R"(}, "boxes": {"Text27": 85}})", "boxes.Text27 (面色 ％ 赤): takes a text"},
      {R"(}, "boxes": {"Text12": 85}})", "boxes.Text12 (線色 ％ 赤): takes a text"},
      {R"(}, "boxes": {"Text36": "1"}})", "boxes.Text36: not a setting a preset holds"},
      {R"(}, "boxes": {"Text4": "1"}})", "boxes.Text4: not a setting a preset holds"},
      {R"(}, "boxes": {"HScroll3": "1"}})", "boxes.HScroll3: no such control"},
      {R"(}, "boxes": ["Text5"]})", "boxes: takes an object"},
      {R"(}, "lists": {"Combo1": null}})", "lists.Combo1 (面描 種類): takes a text"},
      {R"(}, "lists": {"line-type": 1}})", "lists.line-type (線描 種類): takes a text"},
      {R"(}, "lists": {"Combo3": "x"}})", "lists.Combo3: no such control"},
      // Its settings go one a line into the Settings entry of the paintings made with it.
      {R"(}, "boxes": {"Text12": "150\nHScroll8=0"}})",
       "boxes.Text12 (線色 ％ 赤): holds a control character, line feed (U+000A)"},
      {R"(}, "lists": {"Combo1": "乗除\r"}})",
       "lists.Combo1 (面描 種類): holds a control character, carriage return (U+000D)"},
      {R"(}, "lists": {"Combo2": "\u0000\u0085"}})", "holds control characters, U+0000, U+0085"},
      {R"(}, "steps": ["Text5=a\tb"]})", "steps[0]: holds a control character, tab (U+0009)"},
      {R"(}, "steps": ["line", "lien"]})", "steps[1]: unknown step 'lien'"},
      {R"(}, "steps": ["line,save"]})", "steps[0]: one step per item"},
      {R"(}, "steps": ["contour=101"]})", "steps[0]: 'contour=101'"},
      {R"(}, "steps": [""]})", "steps[0]: the step list is empty"},
      {R"(}, "steps": []})", "steps: takes a list of steps"},
      {R"(}, "steps": "line,save"})", "steps: takes a list of steps"},
      {R"(}, "steps": [3]})", "steps[0]: takes a text"},
      {R"(}, "seed": -1})", "seed: takes a whole number from 0 to 9007199254740991"},
      {R"(}, "seed": 9007199254740992})", "seed: takes a whole number"},
      {R"(}, "seed": 1.5})", "seed: takes a whole number"},
      {R"(}, "seed": "42"})", "seed: takes a whole number"},
      {R"(}, "width": 511})", "width: takes a whole number from 512 to 8192 or \"photo\", not 511"},
      {R"(}, "width": 8193})", "width: takes a whole number"},
      {R"(}, "width": "4096"})", "width: takes a whole number"},
      {R"(}, "width": "Photo"})", "width: takes a whole number"},
      {R"(}, "upright": "true"})", "upright: takes true or false, not \"true\""},
      {R"(}, "upright": 1})", "upright: takes true or false"},
      {R"(}, "shape": "square"})", "shape: takes \"photo\" or \"4:3\", not \"square\""},
      {R"(}, "shape": true})", "shape: takes \"photo\" or \"4:3\""},
      {R"(}, "brush": "coarse"})", "brush: takes \"pad\" or \"fine\", not \"coarse\""},
      {R"(}, "brush": true})", "brush: takes \"pad\" or \"fine\""},
      {R"(, }})", "not JSON: "},
      {R"(}, "x": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]})",
       "nested more than 64 deep"},
  };
  for (const auto& c : cases) {
    const std::string json = std::string(R"({"version": 1, "sliders": {"HScroll8": 300)") + c.rest;
    SCOPED_TRACE(json);
    test::TempFolder dir;
    test::WriteText(dir / "bad.json", json);
    test::Fixture f;
    // LoadPreset reads, checks and applies in one call. The controls taken before it must equal
    // those after a refusal, so the good HScroll8 setting that comes first in each case must never
    // reach the panel.
    const std::string before = AllControls(f.s());
    const Status s = LoadPreset(f.s().panel, dir / "bad.json");
    ASSERT_FALSE(s.ok());
    // The path followed by ": " must appear in the reason, and the named part is searched for
    // separately anywhere in it.
    EXPECT_NE(s.reason().find((dir / "bad.json").string() + ": "), std::string::npos) << s.reason();
    EXPECT_NE(s.reason().find(c.named), std::string::npos) << s.reason();
    EXPECT_EQ(AllControls(f.s()), before);
  }
}

TEST(Preset, WhatIsNotAPresetIsRefused) {
  // Version 2 is refused as coming from a newer program, while 0 and a quoted "1" are refused as
  // not being a whole number. A byte that is not UTF-8 counts as not JSON.
  const struct {
    const char* json;
    const char* reason;
  } cases[] = {
      {"", "not JSON: "},
      {"[1, 2]", "a preset is a JSON object {...}, not [1,2]"},
      {R"({"sliders": {}})", "version: missing"},
      {R"({"version": 2})", "version: 2 is a preset of a newer nubaros"},
      {R"({"version": "1"})", "version: takes a whole number"},
      {R"({"version": 0})", "version: takes a whole number"},
      {"{\"version\": 1, \"lists\": {\"Combo1\": \"\xff\"}}", "not JSON: "},  // not UTF-8
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const Result<Preset> r = ParsePreset(c.json);
    ASSERT_FALSE(r.ok());
    // rfind with a start of 0 can only match at position 0, so this checks only that the reason
    // begins with the expected text. The parser's detail after that text is left free.
    EXPECT_EQ(r.status().reason().rfind(c.reason, 0), 0u) << r.status().reason();
  }
}

// The options that change the painting besides the controls, read as the command line reads
// --width, --upright, --shape and --brush, and written back as read.
TEST(Preset, WidthUprightShapeAndBrushTravelWithIt) {
  const struct {
    const char* json;  // after {"version": 1
    std::optional<std::string> width;
    std::optional<bool> upright, photoShape, padBrush;
  } cases[] = {
      {R"(, "width": 4096, "upright": true, "shape": "photo", "brush": "pad"})", "4096", true, true,
       true},
      {R"(, "width": "photo", "upright": false, "shape": "4:3", "brush": "fine"})", "photo", false,
       false, false},
      {R"(, "width": 512.0})", "512", std::nullopt, std::nullopt, std::nullopt},
      {R"(, "shape": "photo"})", std::nullopt, std::nullopt, true, std::nullopt},
      {"}", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  // The width is kept as text: 4096 stays "4096", "photo" stays "photo", and 512.0 becomes "512".
  // An option that is absent stays unset instead of taking a default.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const Result<Preset> r = ParsePreset(std::string(R"({"version": 1)") + c.json);
    ASSERT_TRUE(r.ok()) << r.status().reason();
    EXPECT_EQ(r->width, c.width);
    EXPECT_EQ(r->upright, c.upright);
    EXPECT_EQ(r->photoShape, c.photoShape);
    EXPECT_EQ(r->padBrush, c.padBrush);
    // These four keys are known to the preset, so none of them may fall into the unknown keys.
    EXPECT_TRUE(r->unknown.empty());
    // PresetJson must write them back in a form that ParsePreset reads to the same preset.
    const Result<Preset> again = ParsePreset(PresetJson(*r));
    ASSERT_TRUE(again.ok()) << again.status().reason();
    EXPECT_EQ(*again, *r);
    // --save-preset --preset OLD keeps them.
    const Preset saved = WithSettings(*r, {{"contour", "40"}});
    EXPECT_EQ(saved.width, c.width);
    EXPECT_EQ(saved.upright, c.upright);
    EXPECT_EQ(saved.photoShape, c.photoShape);
    EXPECT_EQ(saved.padBrush, c.padBrush);
  }
}

TEST(Preset, UnknownKeysAreKeptWhenItIsRewritten) {
  const Result<Preset> r = ParsePreset(R"({"comment": "warm evening light",
      "version": 1, "sliders": {"HScroll3": 40},
      "later": {"curve": [0, 0.5, 1], "name": "夕方"}, "flag": true})");
  ASSERT_TRUE(r.ok()) << r.status().reason();
  // Each unknown key keeps its JSON value as text, written without the spaces between items, and
  // the keys keep their order in the file. "comment" comes before "version" there, and it still
  // comes first among the unknown keys.
  const std::vector<std::pair<std::string, std::string>> unknown{
      {"comment", R"("warm evening light")"},
      {"later", R"({"curve":[0,0.5,1],"name":"夕方"})"},
      {"flag", "true"}};
  EXPECT_EQ(r->unknown, unknown);

  // Changed and written again: the unknown keys come back unchanged, in their order.
  Preset changed = *r;
  changed.sliders[0].value = 60;
  const std::string json = PresetJson(changed);
  // The unknown keys come out of PresetJson in the order they were read, even though a known value
  // between them has changed.
  EXPECT_LT(json.find("\"comment\""), json.find("\"later\""));
  EXPECT_LT(json.find("\"later\""), json.find("\"flag\""));
  const Result<Preset> again = ParsePreset(json);
  ASSERT_TRUE(again.ok()) << again.status().reason();
  EXPECT_EQ(again->unknown, unknown);
  EXPECT_EQ(again->sliders, (std::vector<Preset::SliderPosition>{{"HScroll3", 60}}));
}

TEST(Preset, WritingReplacesTheFileWholeAndKeepsItsPermissions) {
  test::TempFolder dir;
  // The old file is longer than the new text, so any old bytes left after a shorter write would
  // show in the byte comparison below.
  test::WriteText(dir / "p.json", R"({"version": 1, "comment": "much longer than the new one"})");
  // 0640 differs from the 0644 that a new file gets under the common umask 022. Keeping 0640 shows
  // that the replacement took the old file's mode.
  ASSERT_EQ(::chmod((dir / "p.json").c_str(), 0640), 0);
  Preset p;
  p.seed = 7;
  ASSERT_TRUE(WritePreset(dir / "p.json", p).ok());
  EXPECT_EQ(dir.Names(), std::set<std::string>{"p.json"});  // no temporary file left
  const std::vector<uint8_t> bytes = test::ReadBytes(dir / "p.json");
  // The file holds exactly what PresetJson gives, with nothing left over from the longer text it
  // replaced.
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), PresetJson(p));
  struct stat st {};
  ASSERT_EQ(::stat((dir / "p.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  // Through a link, the file linked to is replaced and the link stays.
  std::filesystem::create_symlink("p.json", dir / "link.json");
  p.seed = 8;
  ASSERT_TRUE(WritePreset(dir / "link.json", p).ok());
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.json"));
  // Reading p.json, not the link, shows that the file the link points to now holds seed 8.
  EXPECT_EQ(ReadPreset(dir / "p.json")->seed, 8u);
}

TEST(Preset, WritingWhereItCannotGoSaysWhyAndLeavesNothing) {
  test::TempFolder dir;
  std::filesystem::create_directory(dir / "folder");
  test::Fixture f;
  const Preset p = PresetFromPanel(f.s().panel);
  // A folder cannot be replaced by a file, and a missing parent folder is not created. Both are
  // refused with a reason that starts with the path.
  for (const std::string name : {"folder", "missing/p.json"}) {
    SCOPED_TRACE(name);
    const Status s = WritePreset(dir / name, p);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.reason().rfind((dir / name).string() + ": ", 0), 0u) << s.reason();
  }
  // Neither refusal leaves a temporary file in the test folder or inside "folder".
  EXPECT_EQ(dir.Names(), std::set<std::string>{"folder"});
  EXPECT_TRUE(std::filesystem::is_empty(dir / "folder"));
}

TEST(Preset, ReadingAFileThatIsNoPresetSaysWhy) {
  test::TempFolder dir;
  // 2 << 20 is 2097152 bytes of spaces, twice the 1 MB named for parsing. The read is therefore
  // refused for its size before the text would fail as a parse error.
  test::WriteText(dir / "big.json", std::string(2 << 20, ' '));
  std::filesystem::create_directory(dir / "folder");
  for (const auto& [name, reason] : std::vector<std::pair<std::string, std::string>>{
           {"missing.json", ""}, {"big.json", "too large"}, {"folder", "is a folder"}}) {
    SCOPED_TRACE(name);
    const Result<Preset> r = ReadPreset(dir / name);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.status().reason().rfind((dir / name).string() + ": " + reason, 0), 0u)
        << r.status().reason();
  }
}

TEST(Preset, StrictJsonIsRefusedSayingWhere) {
  const struct {
    std::string json;
    const char* reason;  // "" when read
  } cases[] = {
      {R"({"version": 1, "version": 1})", "version: given twice"},
      {R"({"version": 1, "sliders": {"HScroll3": 40, "HScroll3": 50}})",
       "sliders.HScroll3: given twice"},
      {R"({"version": 1, "lists": {}, "lists": {"Combo1": "a"}})", "lists: given twice"},
      {R"({"version": 1, "notes": [{"a": 1}, {"a": 1, "b": 2, "a": 3}]})",
       "notes[1].a: given twice"},
      // The same name in two objects is no repetition.
      {R"({"version": 1, "sliders": {"HScroll3": 40}, "notes": {"HScroll3": 40}})", ""},
      {std::string(R"({"version": 1})") + '\0' + R"({"version": 2})",
       "not JSON this program reads: a NUL byte at line 1, column 15"},
      {std::string("{\"version\": 1}\n") + '\0',
       "not JSON this program reads: a NUL byte at line 2, column 1"},
      {R"({"version": 1} x)", "not JSON: parse error at line 1, column 16"},
      {R"({"version": 1}{})", "not JSON: parse error at line 1, column 15"},
      {"{\"version\": 1} \r\n\t\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const Result<Preset> r = ParsePreset(c.json);
    // An empty reason marks a case that must be read.
    if (!*c.reason) {
      EXPECT_TRUE(r.ok()) << r.status().reason();
      continue;
    }
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.status().reason().rfind(c.reason, 0), 0u) << r.status().reason();
  }
}

// name: value pairs, from "n0": 0 on.
std::string Keys(size_t count) {
  // Each pair starts with a comma so it can follow an existing key. For example, Keys(2) gives ,
  // "n0": 0, "n1": 0.
  std::string s;
  for (size_t i = 0; i < count; ++i) s += ", \"n" + std::to_string(i) + "\": 0";
  return s;
}

TEST(Preset, AFloodOfKeysOrBytesIsRefusedBeforeParsing) {
  // The version key counts toward the limit. The first case holds exactly kMaxJsonKeys keys and is
  // read, and one more is refused. In the nested cases, version, notes and a add 3 keys to the
  // kMaxJsonKeys - 3 generated ones, while the colons inside "::::" are not counted. The
  // kMaxJsonBytes x's alone already reach the byte bound, before the text around them.
  const struct {
    std::string json;
    const char* reason;  // "" when read
  } cases[] = {
      {"{\"version\": 1" + Keys(kMaxJsonKeys - 1) + "}", ""},
      {"{\"version\": 1" + Keys(kMaxJsonKeys) + "}", "more than 1000 keys"},
      // Keys in nested objects count too, and colons inside texts do not.
      {"{\"version\": 1, \"notes\": {\"a\": \"::::\"" + Keys(kMaxJsonKeys - 3) + "}}", ""},
      {"{\"version\": 1, \"notes\": {\"a\": 1" + Keys(kMaxJsonKeys - 2) + "}}",
       "more than 1000 keys"},
      {"{\"version\": 1, \"notes\": \"" + std::string(kMaxJsonBytes, 'x') + "\"}",
       "larger than 1 MB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json.substr(0, 60));
    const Result<Preset> r = ParsePreset(c.json);
    if (!*c.reason) {
      EXPECT_TRUE(r.ok()) << r.status().reason();
      continue;
    }
    ASSERT_FALSE(r.ok());
    // The reason is compared whole: a flood is refused before parsing, so no parser position is
    // added to it.
    EXPECT_EQ(r.status().reason(), std::string("not JSON this program reads: ") + c.reason);
  }
}

// What may be at the place a preset is saved to, and whether it is replaced.
TEST(Preset, SavedOnlyAsANewFileOrOverAnEmptyFileOrAPreset) {
  const std::string png = test::PngWithChunks(3, 2, {});
  // A place is replaced only when it is empty or holds JSON with a numeric version. A newer or
  // faulty preset is still replaced, while a text version, trailing text, a list, a photo, a
  // painting or a report is refused.
  const struct {
    const char* what;
    std::function<bool(const std::filesystem::path&)> make;
    const char* refused;  // "" when replaced
  } cases[] = {
      {"an empty file", [](auto& p) { return test::WriteBytes(p, ""); }, ""},
      {"a preset", [](auto& p) { return test::WriteBytes(p, R"({"version": 1})"); }, ""},
      {"a preset of a newer nubaros, with errors",
       [](auto& p) { return test::WriteBytes(p, R"({"sliders": {"x": []}, "version": 7.0})"); },
       ""},
      {"a photo", [](auto& p) { return test::WriteBytes(p, "\xFF\xD8\xFF\xE0 JFIF"); },
       "holds no preset"},
      {"a painting", [&png](auto& p) { return test::WriteBytes(p, png); }, "holds no preset"},
      {"a report",
       [](auto& p) { return test::WriteBytes(p, "{\"photo\":\"a.jpg\",\"ok\":true}\n"); },
       "holds no preset"},
      {"JSON with a version that is a text",
       [](auto& p) { return test::WriteBytes(p, R"({"version": "1"})"); }, "holds no preset"},
      {"a preset with more after it",
       [](auto& p) { return test::WriteBytes(p, R"({"version": 1} and notes)"); },
       "holds no preset"},
      {"a list", [](auto& p) { return test::WriteBytes(p, "[1]"); }, "holds no preset"},
      {"a folder", [](auto& p) { return std::filesystem::create_directory(p); }, "is a folder"},
      {"a pipe", [](auto& p) { return ::mkfifo(p.c_str(), 0644) == 0; }, "is not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempFolder dir;
    const std::filesystem::path place = dir / "p.json";
    ASSERT_TRUE(c.make(place));
    // Only a regular file has bytes to compare afterwards. A folder or a pipe is checked by its
    // name alone.
    const bool regular = std::filesystem::is_regular_file(place);
    const std::vector<uint8_t> before = regular ? test::ReadBytes(place) : std::vector<uint8_t>{};
    Preset p;
    p.seed = 5;
    const Status s = WritePreset(place, p);
    if (!*c.refused) {
      ASSERT_TRUE(s.ok()) << s.reason();
      EXPECT_EQ(ReadPreset(place)->seed, 5u);
      continue;
    }
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.reason().rfind(place.string() + ": " + c.refused, 0), 0u) << s.reason();
    // CheckPresetPlace on its own gives the same reason that WritePreset reported, so the check
    // can be run before any painting without the two disagreeing.
    EXPECT_EQ(CheckPresetPlace(place).reason(), s.reason());
    EXPECT_EQ(dir.Names(), std::set<std::string>{"p.json"});  // nothing written beside it
    if (regular) {
      EXPECT_EQ(test::ReadBytes(place), before);
    }
  }
}

TEST(Preset, SavedOverADeviceIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "making a device node needs root";
  test::TempFolder dir;
  const std::filesystem::path place = dir / "full.json";
  // A copy of /dev/full: writing to it fails, so a write that reached it would show.
  ASSERT_EQ(::mknod(place.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
  Preset p;
  const Status s = WritePreset(place, p);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.reason().rfind(place.string() + ": is not a regular file", 0), 0u) << s.reason();
  struct stat st {};
  // lstat shows the node is still a character device and was not replaced by a regular file.
  ASSERT_EQ(::lstat(place.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_EQ(dir.Names(), std::set<std::string>{"full.json"});
}

TEST(Preset, EveryNameTheFileSystemTakesCanBeSavedNewOrReplaced) {
  // 255 bytes is the usual file-system limit for one name, so a temporary file named by adding
  // characters to this name would not fit. Each way of writing must still save the file new,
  // replace it, and leave only this one name.
  const std::string longest = std::string(250, 'p') + ".json";  // 255 bytes
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "a named temporary file" : "an unnamed temporary file");
    // ForceNamedTemporary sets a state that lasts beyond this call. It is set back to false at the
    // end so later tests write their files the default way.
    detail::ForceNamedTemporary(named);
    for (const std::string& name : {longest, std::string("p")}) {
      SCOPED_TRACE(name.size());
      test::TempFolder dir;
      Preset p;
      p.seed = 1;
      Status s = WritePreset(dir / name, p);
      ASSERT_TRUE(s.ok()) << s.reason();
      p.seed = 2;
      s = WritePreset(dir / name, p);
      ASSERT_TRUE(s.ok()) << s.reason();
      EXPECT_EQ(ReadPreset(dir / name)->seed, 2u);
      EXPECT_EQ(dir.Names(), std::set<std::string>{name});
    }
  }
  detail::ForceNamedTemporary(false);
}

// --- Paint it again ---------------------------------------------------------------------------

// The entries a batch run writes, for a panel at the start values.
std::vector<std::pair<std::string, std::string>> NubarosEntries() {
  test::Fixture f;
  // Settings are stored one per line. The Controls entry is the JSON of a fresh panel's controls,
  // so any new fixture's panel matches it.
  return {{"Software", "nubaros 0.1.0"},
          {"Source", "park_dogs.jpg"},
          {"Steps", "line,contour=40,line,surface,save"},
          {"Settings", "surface-type=加減\nText5=abc"},
          {"Seed", "42"},
          {"Controls", AllControls(f.s())}};
}

std::vector<std::string> Texts(const std::vector<Step>& steps) {
  std::vector<std::string> v;
  for (const Step& s : steps) v.push_back(s.Text());
  return v;
}

TEST(PaintItAgain, ReadsTheRunFromTheEntriesOfANubarosPng) {
  test::TempFolder dir;
  std::vector<PngEntry> entries;
  for (const auto& [key, text] : NubarosEntries()) entries.push_back({key, text});
  entries.push_back({"Width", "2048"});
  // Upright is written as an uncompressed iTXt entry, so the reader must take that kind of text
  // entry as well as the others.
  entries.push_back({"Upright", "1", PNG_ITXT_COMPRESSION_NONE, true});
  entries.push_back({"Shape", "photo"});
  entries.push_back({"Brush", "pad"});
  ASSERT_TRUE(WritePngWithText(dir / "NB5park_dogs 1.png", entries));

  const Result<LikeSettings> like = ReadLikeEntries(dir / "NB5park_dogs 1.png");
  ASSERT_TRUE(like.ok()) << like.status().reason();
  EXPECT_EQ(like->software, "nubaros 0.1.0");
  EXPECT_EQ(like->source, "park_dogs.jpg");
  // The Steps entry is split at commas, and an item with = stays one step. The Settings entry is
  // split at line ends.
  EXPECT_EQ(Texts(like->steps),
            (std::vector<std::string>{"line", "contour=40", "line", "surface", "save"}));
  ASSERT_EQ(like->settings.size(), 2u);
  EXPECT_EQ(like->settings[0].Text(), "surface-type=加減");
  EXPECT_EQ(like->settings[1].Text(), "Text5=abc");
  EXPECT_EQ(like->seed, 42u);
  EXPECT_EQ(like->width, "2048");
  EXPECT_EQ(like->upright, "1");
  EXPECT_EQ(like->shape, "photo");
  EXPECT_EQ(like->brush, "pad");
  // entries keeps every entry read, including those also taken into their own fields.
  EXPECT_EQ(like->entries.size(), entries.size());

  test::Fixture f;
  // ControlsDiffer gives the names of the controls whose values differ from the recorded ones, and
  // an empty text when none do.
  EXPECT_EQ(ControlsDiffer(f.s().panel, like->controls), "");
  f.s().panel.Text12.SetText("7");
  EXPECT_EQ(ControlsDiffer(f.s().panel, like->controls), "Text12");

  // The window applies the recorded settings instead of replaying the steps.
  test::Fixture w;
  Scramble(w.s().panel);
  // ControlsPreset turns the recorded controls into a preset that sets every control of the
  // scrambled panel back to the recorded state.
  ApplyPreset(w.s().panel, ControlsPreset(*like));
  EXPECT_EQ(ControlsDiffer(w.s().panel, like->controls), "");
}

TEST(PaintItAgain, TheShapeAndBrushEntriesCheckAsOnTheCommandLine) {
  struct Case {
    std::optional<std::string> LikeSettings::*entry;
    const char* name;
    std::optional<std::string> text;
    bool ok;
  } cases[] = {
      {&LikeSettings::shape, "Shape entry", std::nullopt, true},
      {&LikeSettings::shape, "Shape entry", "photo", true},
      {&LikeSettings::shape, "Shape entry", "4:3", true},
      {&LikeSettings::shape, "Shape entry", "Photo", false},
      {&LikeSettings::shape, "Shape entry", "", false},
      {&LikeSettings::shape, "Shape entry", "true", false},
      {&LikeSettings::brush, "Brush entry", "pad", true},
      {&LikeSettings::brush, "Brush entry", "fine", true},
      {&LikeSettings::brush, "Brush entry", "Pad", false},
      {&LikeSettings::brush, "Brush entry", "", false},
  };
  for (const Case& c : cases) {
    LikeSettings like;
    // The pointer to member picks which entry is set. An absent Shape entry is accepted, and a
    // wrong case or an empty text is refused.
    like.*c.entry = c.text;
    const Status checked = CheckLikeRender(like);
    EXPECT_EQ(checked.ok(), c.ok) << c.name << " " << c.text.value_or("(none)");
    if (!c.ok) {
      // A refusal names the entry, so the user can tell which one to correct.
      EXPECT_NE(checked.reason().find(c.name), std::string::npos);
    }
  }
}

TEST(PaintItAgain, APngNubarosDidNotWriteOrWithNonsenseEntriesIsRefused) {
  const std::string controls = NubarosEntries().back().second;
  auto replaced = [&controls](const std::string& from, const std::string& to) {
    std::string c = controls;
    c.replace(c.find(from), from.size(), to);
    return c;
  };
  const struct {
    const char* key;  // the entry changed; "" to leave it out
    std::string text;
    const char* reason;
  } cases[] = {
      {"Software", "GIMP 2.10", "not a painting nubaros wrote (its Software entry is 'GIMP 2.10')"},
      {"Software", "nubaros", "not a painting nubaros wrote"},
      {"-Software", "", "not a painting nubaros wrote (it has no Software entry)"},
      {"-Steps", "", "it has no Steps entry"},
      {"-Settings", "", "it has no Settings entry"},
      {"-Seed", "", "it has no Seed entry"},
      {"-Controls", "", "it has no Controls entry"},
      {"+Seed", "42", "its Seed entry is given twice"},
      {"Steps", "line,lien", "its Steps entry: unknown step 'lien'"},
      {"Steps", "", "its Steps entry: the step list is empty"},
      {"Settings", "contour=101", "its Settings entry: 'contour=101'"},
      {"Settings", "Text5=a\n\nText1=b", "its Settings entry: '' is not NAME=VALUE"},
      {"Settings", "HScroll99=1", "its Settings entry: unknown control 'HScroll99'"},
      {"Seed", "-1", "its Seed entry '-1' is not a whole number from 0 to 9007199254740991"},
      {"Seed", "9007199254740992", "its Seed entry"},
      {"Seed", "", "its Seed entry"},
      {"Seed", "4 2", "its Seed entry"},
      {"Controls", "{", "its Controls entry: not JSON: "},
      {"Controls", "[]", "its Controls entry: not a JSON object"},
      {"Controls", replaced("\"HScroll3\":85", "\"HScroll3\":101"),
       "its Controls entry: HScroll3: takes a whole number from 0 to 100, not 101"},
      {"Controls", replaced("\"HScroll3\":85", "\"HScroll3\":8.5"), "its Controls entry: HScroll3"},
      {"Controls", replaced("\"Text5\":\"85\"", "\"Text5\":85"),
       "its Controls entry: Text5: takes a text"},
      {"Controls", replaced("\"HScroll3\":85", "\"contour\":85"),
       "its Controls entry: contour: no such control"},
      {"Controls", replaced("\"Combo2\":\"線描\",", ""), "its Controls entry: Combo2 is missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.text);
    std::vector<std::pair<std::string, std::string>> entries;
    // A leading - drops that entry and a leading + adds it a second time. Both are stripped to get
    // the entry's name.
    const std::string key = c.key[0] == '-' || c.key[0] == '+' ? c.key + 1 : c.key;
    for (const auto& e : NubarosEntries()) {
      if (e.first == key && c.key[0] == '-') continue;
      // For +Seed the original Seed 42 is kept and another Seed 42 is added after it, so a repeat
      // is refused even when both values are the same.
      entries.push_back(e.first == key && c.key[0] != '+' ? std::make_pair(key, c.text) : e);
    }
    if (c.key[0] == '+') entries.emplace_back(key, c.text);
    const Result<LikeSettings> r = LikeFromEntries(entries);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.status().reason().rfind(c.reason, 0), 0u) << r.status().reason();
  }
}

TEST(PaintItAgain, AFileRefusedSaysWhichFile) {
  test::TempFolder dir;
  ASSERT_TRUE(WritePngWithText(dir / "other.png", {{"Software", "GIMP 2.10"}}));
  ASSERT_TRUE(WritePngWithText(dir / "bare.png", {}));
  // Both files are refused with the same start: one names another program as its Software, the
  // other has no entries at all.
  for (const std::string name : {"other.png", "bare.png"}) {
    const Result<LikeSettings> r = ReadLikeEntries(dir / name);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(
        r.status().reason().rfind((dir / name).string() + ": not a painting nubaros wrote", 0), 0u)
        << r.status().reason();
  }
}

// A real run saved as PNG, then run again from its entries alone: the same file comes out.
TEST(PaintItAgain, TheEntriesOfAPaintingRepeatItToTheByte) {
  test::TempFolder dir;
  std::vector<uint32_t> photo;
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 32; ++x) {
      // x, y and x*y go into separate bytes. 8 * x reaches 248 at x = 31 and 10 * y reaches 230 at
      // y = 23, so no byte carries into the next.
      photo.push_back(static_cast<uint32_t>(8 * x) | static_cast<uint32_t>(10 * y) << 8 |
                      static_cast<uint32_t>((x * y) & 255) << 16);
    }
  }
  ASSERT_TRUE(WritePictureFile(dir / "photo.bmp", BmpFormat(), {photo.data(), 32, 24}).ok());
  std::filesystem::create_directory(dir / "first");
  std::filesystem::create_directory(dir / "again");

  Options first;
  first.format = Format::kPng;
  first.outputDir = (dir / "first").string();
  std::string error;
  ASSERT_TRUE(ParseSteps("line,HScroll14=2,surface,Text12=300,save", &first.steps, &error));
  // blend=3 among the settings shows up below as HScroll5 at 3 in the recorded controls.
  first.settings = {{"surface-type", "加減"}, {"Text5", "abc"}, {"blend", "3"}};
  const PhotoReport r1 = PaintPhoto(first, 4242, (dir / "photo.bmp").string(), nullptr, nullptr);
  ASSERT_TRUE(r1.ok) << testing::PrintToString(r1.messages);
  ASSERT_EQ(r1.saved.size(), 1u);

  const Result<LikeSettings> like = ReadLikeEntries(r1.saved[0]);
  ASSERT_TRUE(like.ok()) << like.status().reason();
  Options again;
  again.format = Format::kPng;
  again.outputDir = (dir / "again").string();
  // Only the steps, the settings and the seed come from the entries. The format and the output
  // folder are set anew, and the second run must still write the same bytes.
  again.steps = like->steps;
  again.settings = like->settings;
  const PhotoReport r2 =
      PaintPhoto(again, like->seed, (dir / "photo.bmp").string(), nullptr, nullptr);
  ASSERT_TRUE(r2.ok) << testing::PrintToString(r2.messages);
  ASSERT_EQ(r2.saved.size(), 1u);
  // The two files compare byte for byte, so the entries must carry everything that makes the
  // painting, including the recorded settings themselves.
  EXPECT_EQ(test::ReadBytes(r2.saved[0]), test::ReadBytes(r1.saved[0]));

  // The recorded controls are the state after the steps and the save, not the one the run
  // started from: the step items and the progress sliders show in them.
  auto recorded = [&like](const std::string& name) {
    for (const ControlValue& c : like->controls) {
      if (c.name == name) return c.number ? std::to_string(static_cast<int>(*c.number)) : c.text;
    }
    return std::string("absent");
  };
  EXPECT_EQ(recorded("HScroll14"), "2");
  EXPECT_EQ(recorded("Text12"), "300");
  EXPECT_EQ(recorded("HScroll5"), "3");
  EXPECT_EQ(recorded("HScroll4"), "1000");
}

// count items of step, joined as a step list.
std::string Repeated(const std::string& step, size_t count, const char* separator = ",") {
  std::string s;
  // For example, Repeated("line", 3) gives line,line,line.
  for (size_t i = 0; i < count; ++i) s += (i ? separator : "") + step;
  return s;
}

// The same bounds for --steps, a preset's steps and a painting's Steps entry.
TEST(StepBounds, AreTheSameForTheCommandLineAPresetAndAPainting) {
  // A full counts as a save: kMaxSaves / 2 fulls plus kMaxSaves / 2 + 1 saves make kMaxSaves + 1
  // saves. A list that is all saves up to kMaxSaves and filled with lines up to kMaxSteps is
  // taken.
  const struct {
    std::string steps;    // a step list
    const char* refused;  // "" when taken
  } cases[] = {
      {Repeated("line", kMaxSteps), ""},
      {Repeated("line", kMaxSteps + 1), "more than 1000 steps"},
      {Repeated("contour=40", kMaxSteps + 1), "more than 1000 steps"},
      {Repeated("save", kMaxSaves) + "," + Repeated("line", kMaxSteps - kMaxSaves), ""},
      {Repeated("save", kMaxSaves + 1), "more than 100 saves"},
      {Repeated("full", kMaxSaves / 2) + "," + Repeated("save", kMaxSaves / 2 + 1),
       "more than 100 saves"},
  };
  const std::vector<std::pair<std::string, std::string>> entries = NubarosEntries();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps.substr(0, 40));
    // All three readers must give the same bound text, each behind its own prefix.
    const std::string bound =
        *c.refused
            ? std::string(c.refused) + "; a photo takes at most 1000 steps, 100 of them saves"
            : "";
    std::vector<Step> steps;
    std::string error;
    EXPECT_EQ(ParseSteps(c.steps, &steps, &error), !*c.refused);
    EXPECT_EQ(error, bound);

    std::string items = c.steps;
    // Each comma becomes "," so the list turns into JSON array items. The next search starts after
    // the three inserted characters, so line,save becomes ["line","save"] once wrapped.
    for (size_t at = 0; (at = items.find(',', at)) != std::string::npos; at += 3) {
      items.replace(at, 1, "\",\"");
    }
    const Result<Preset> preset = ParsePreset(R"({"version": 1, "steps": [")" + items + "\"]}");
    EXPECT_EQ(preset.ok(), !*c.refused);
    if (*c.refused) {
      EXPECT_EQ(preset.status().reason(), "steps: " + bound);
    }

    std::vector<std::pair<std::string, std::string>> painting = entries;
    for (auto& [key, text] : painting) {
      // The same list goes into the Steps entry of a painting whose other entries are the good
      // ones from NubarosEntries.
      if (key == "Steps") text = c.steps;
    }
    const Result<LikeSettings> like = LikeFromEntries(painting);
    EXPECT_EQ(like.ok(), !*c.refused);
    if (*c.refused) {
      EXPECT_EQ(like.status().reason(), "its Steps entry: " + bound);
    }
  }
}

TEST(PaintItAgain, ControlsThatAreNotStrictOrTooManyAreRefused) {
  // NubarosEntries puts Controls last, which is why back() is replaced below.
  const std::string controls = NubarosEntries().back().second;  // {"HScroll2":0,...}
  const struct {
    std::string controls;
    const char* reason;
  } cases[] = {
      {R"({"HScroll3": 40, )" + controls.substr(1), "HScroll3: given twice"},
      {"{" + Keys(kMaxJsonKeys + 1).substr(2) + "}",
       "not JSON this program reads: more than 1000 keys"},
      {controls + std::string(1, '\0') + "{}", "not JSON this program reads: a NUL byte"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    std::vector<std::pair<std::string, std::string>> painting = NubarosEntries();
    painting.back().second = c.controls;
    const Result<LikeSettings> like = LikeFromEntries(painting);
    ASSERT_FALSE(like.ok());
    EXPECT_EQ(like.status().reason().rfind(std::string("its Controls entry: ") + c.reason, 0), 0u)
        << like.status().reason();
  }
}

}  // namespace
}  // namespace nb::settings
