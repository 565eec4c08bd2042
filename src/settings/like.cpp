/*
 * Reads back, checks and writes the text entries that a PNG painting carries so that it can be
 * painted again. PaintingEntries builds the keyword and text pairs from a session and a
 * PaintingRecord. ReadLikeEntries reads those keywords from the PNG and passes them to
 * LikeFromEntries, which checks presence, duplicates and the syntax of each entry into a
 * LikeSettings. CheckLikeRender checks the render entries afterwards. ControlsPreset turns the
 * recorded controls into a Preset, and ControlsDiffer compares a panel against them. The control
 * catalog is the reference throughout: every recorded name must be one of its controls.
 */
#include "settings/like.h"

#include <limits>
#include <set>

#include "core/control_panel.h"
#include "core/session.h"
#include "io/png_text.h"
#include "settings/json_text.h"
#include "settings/preset.h"

#ifndef NB_VERSION
// Used only when the build defines no version of its own; Version returns it, and PaintingEntries
// puts it after the program name in the Software entry.
#define NB_VERSION "0.1.0"
#endif

namespace nb::settings {

const char* Version() { return NB_VERSION; }

namespace fs = std::filesystem;

namespace {

// Accepts plain decimal digits only, with no sign, space or fraction; empty text fails. Capping
// the length at 16 digits keeps v below 10^16, so v * 10 + digit cannot overflow uint64_t before
// the kMaxSeed check. For example, "042" gives 42. On failure *seed is left as it was.
bool ParseSeedText(std::string_view text, uint64_t* seed) {
  if (text.empty() || text.size() > 16) return false;
  uint64_t v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v > kMaxSeed) return false;
  *seed = v;
  return true;
}

// Parses the Controls entry as a JSON object keyed by control name. Values are appended to *out in
// the object's iteration order, and a failure can leave *out partly filled. After the values are
// read, the completeness of the recorded controls is checked against the catalog.
Status ReadRecordedControls(const std::string& text, std::vector<ControlValue>* out) {
  Result<Json> parsed = ParseJson(text);
  if (!parsed) return parsed.status();
  if (!parsed->is_object()) return Status::Fail("not a JSON object");
  const ControlPanel& cat = Catalog();
  std::set<std::string> seen;
  for (const auto& [key, value] : parsed->items()) {
    // The writer uses control names only.
    const Slider* s = cat.FindSlider(key);
    const TextBox* b = cat.FindBox(key);
    const ComboBox* l = cat.FindList(key);
    // A slider or list found under a key that is not its own name is refused, so only names count.
    // Any box the lookup finds is accepted as it is.
    const bool byName = (s && key == s->Info().name) || b || (l && key == l->Info().name);
    if (!byName) return Status::Fail(key + ": no such control");
    if (s) {
      const std::optional<int64_t> n = WholeNumber(value);
      // The settings' ranges are fixed; the scroll bars' ranges follow the painting.
      const bool inRange =
          n && (!IsPresetSlider(*s) || (*n >= s->TableMin() && *n <= s->TableMax()));
      // The dereference of n is reached only when inRange holds, and inRange needs n. Scroll bars
      // take any whole number that fits an int, while preset sliders must lie in their table
      // range. For example, with a table range of 0 to 100, the value 150 fails with the message
      // "takes a whole number from 0 to 100, not 150".
      if (!inRange || *n < std::numeric_limits<int>::min() ||
          *n > std::numeric_limits<int>::max()) {
        return Status::Fail(key + ": takes a whole number" +
                            (IsPresetSlider(*s) ? " from " + std::to_string(s->TableMin()) +
                                                      " to " + std::to_string(s->TableMax())
                                                : std::string()) +
                            ", not " + Shown(value));
      }
      // A slider keeps its value as a number with no text; boxes and lists below keep a text and
      // no number, which is how ControlsPreset and ControlsDiffer tell them apart.
      out->push_back({key, static_cast<double>(*n), {}});
    } else {
      if (!value.is_string()) return Status::Fail(key + ": takes a text, not " + Shown(value));
      out->push_back({key, std::nullopt, value.get<std::string>()});
    }
    seen.insert(key);
  }
  // An empty Status means the name was recorded.
  auto lacks = [&seen](const char* name) {
    return seen.count(name) ? Status() : Status::Fail(std::string(name) + " is missing");
  };
  // Every preset slider, the box of each, and every list must be recorded; scroll bars and other
  // boxes may be absent.
  for (const Slider* c : cat.Sliders()) {
    if (!IsPresetSlider(*c)) continue;
    if (Status st = lacks(c->Info().name); !st) return st;
    if (Status st = lacks(c->Box()->Info().name); !st) return st;
  }
  for (const ComboBox* c : cat.Lists()) {
    if (Status st = lacks(c->Info().name); !st) return st;
  }
  return {};
}

}  // namespace

// Takes each wanted keyword at most once and ignores keywords that are not in the table. It then
// checks, in order, Software, the presence of the required entries, Steps, Settings, Seed and
// Controls. The first failure is returned without a path.
Result<LikeSettings> LikeFromEntries(std::vector<std::pair<std::string, std::string>> entries) {
  LikeSettings like;
  std::optional<std::string> software, source, steps, settings, seed, controls, width, upright,
      shape, brush;
  const std::pair<const char*, std::optional<std::string>*> wanted[] = {
      {"Software", &software}, {"Source", &source},     {"Steps", &steps}, {"Settings", &settings},
      {"Seed", &seed},         {"Controls", &controls}, {"Width", &width}, {"Upright", &upright},
      {"Shape", &shape},       {"Brush", &brush}};
  for (const auto& [key, text] : entries) {
    for (const auto& [name, slot] : wanted) {
      if (key != name) continue;
      // A keyword repeated in the PNG is refused rather than letting the later entry win.
      if (slot->has_value()) return Status::Fail("its " + key + " entry is given twice");
      *slot = text;
    }
  }
  // rfind at position 0 tests only whether the text starts with the prefix.
  if (!software || software->rfind("nubaros ", 0) != 0) {
    return Status::Fail("not a painting nubaros wrote (" +
                        (software ? "its Software entry is " + Quoted(*software)
                                  : std::string("it has no Software entry")) +
                        ")");
  }
  for (const auto& [name, slot] : wanted) {
    const std::string_view n = name;
    // Source and the four render entries are optional; every other slot must be filled, which
    // makes the dereferences below valid.
    if (!slot->has_value() && n != "Source" && n != "Width" && n != "Upright" && n != "Shape" &&
        n != "Brush") {
      return Status::Fail("it has no " + std::string(name) + " entry");
    }
  }
  like.software = *software;
  like.source = source.value_or("");
  std::string error;
  if (!ParseSteps(*steps, &like.steps, &error)) {
    return Status::Fail("its Steps entry: " + error);
  }
  // One --set item per line.
  std::string_view rest = *settings;
  // For example, "a=1\nb=2" gives two settings, and an empty Settings entry gives none. A final
  // newline ends the loop without an empty item, but an empty line in the middle reaches
  // ParseSetting as "".
  while (!rest.empty()) {
    const size_t eol = rest.find('\n');
    Setting s;
    if (!ParseSetting(rest.substr(0, eol), &s, &error)) {
      return Status::Fail("its Settings entry: " + error);
    }
    like.settings.push_back(std::move(s));
    // With no newline left, the rest becomes empty and the loop ends.
    rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
  }
  if (!ParseSeedText(*seed, &like.seed)) {
    return Status::Fail("its Seed entry " + Quoted(*seed) + " is not a whole number from 0 to " +
                        std::to_string(kMaxSeed));
  }
  if (Status st = ReadRecordedControls(*controls, &like.controls); !st) {
    return Status::Fail("its Controls entry: " + st.reason());
  }
  // These four are kept unchecked; CheckLikeRender checks them when a render needs them.
  like.width = width;
  like.upright = upright;
  like.shape = shape;
  like.brush = brush;
  // Moved only after every check has read from it, so the returned value keeps all entries as
  // read, including those of unread keywords.
  like.entries = std::move(entries);
  return like;
}

// The six required entries come first in a fixed order. The optional ones are appended only when
// the record sets them, so paintings made without them carry the same entries. Upright is written
// only as "true". Controls holds the session panel's current values.
std::vector<std::pair<std::string, std::string>> PaintingEntries(const Session& s,
                                                                 const PaintingRecord& record) {
  std::vector<std::pair<std::string, std::string>> text{
      {"Software", std::string("nubaros ") + Version()},
      {"Source", s.st.FileName},
      {"Steps", record.steps},
      {"Settings", record.settings},
      {"Seed", std::to_string(record.seed)},
      {"Controls", ControlsJson(ControlValues(s.panel))}};
  if (record.width) text.push_back({"Width", *record.width});
  if (record.upright) text.push_back({"Upright", "true"});
  if (record.photoShape) text.push_back({"Shape", kPhotoShape});
  if (record.padBrush) text.push_back({"Brush", kPadBrush});
  return text;
}

// The same ten keywords that LikeFromEntries looks for and PaintingEntries writes.
const std::vector<std::string>& EntryKeywords() {
  static const std::vector<std::string> keywords{"Software", "Source",   "Steps", "Settings",
                                                 "Seed",     "Controls", "Width", "Upright",
                                                 "Shape",    "Brush"};
  return keywords;
}

// Errors from reading the PNG are returned as they come; check failures get the path put in front.
Result<LikeSettings> ReadLikeEntries(const fs::path& path) {
  Result<io::PngTextEntries> entries = io::ReadPngText(path, EntryKeywords());
  if (!entries) return entries.status();
  Result<LikeSettings> like = LikeFromEntries(std::move(*entries));
  if (!like) return Status::Fail(path.string() + ": " + like.status().reason());
  return like;
}

// Absent entries pass; only entries that are present are checked.
Status CheckLikeRender(const LikeSettings& like) {
  if (like.width && !CheckWidth(*like.width)) {
    return Status::Fail("its Width entry '" + *like.width + "' is not photo or a " +
                        "whole number from " + std::to_string(kMinWidth) + " to " +
                        std::to_string(kMaxWidth));
  }
  if (like.upright && *like.upright != "true" && *like.upright != "false") {
    return Status::Fail("its Upright entry '" + *like.upright + "' is not true or false");
  }
  if (like.shape && !ParseShape(*like.shape)) {
    return Status::Fail("its Shape entry '" + *like.shape + "' is not photo or 4:3");
  }
  if (like.brush && !ParseBrush(*like.brush)) {
    return Status::Fail("its Brush entry '" + *like.brush + "' is not pad or fine");
  }
  return {};
}

// Walks the catalog, not the recording, so the preset's controls follow the table order. Only
// preset sliders recorded with a number, preset boxes recorded with a text, and lists are taken;
// scroll bars are dropped.
Preset ControlsPreset(const LikeSettings& like) {
  const ControlPanel& cat = Catalog();
  Preset p;
  for (const Slider* s : cat.Sliders()) {
    if (!IsPresetSlider(*s)) continue;
    for (const ControlValue& c : like.controls) {
      if (c.name == s->Info().name && c.number) {
        p.sliders.push_back({c.name, static_cast<int>(*c.number)});
      }
    }
  }
  for (const TextBox* b : cat.Boxes()) {
    if (!IsPresetBox(*b)) continue;
    for (const ControlValue& c : like.controls) {
      if (c.name == b->Info().name && !c.number) p.boxes.push_back({c.name, c.text});
    }
  }
  for (const ComboBox* l : cat.Lists()) {
    for (const ControlValue& c : like.controls) {
      if (c.name == l->Info().name && !c.number) p.lists.push_back({c.name, c.text});
    }
  }
  std::vector<std::string> steps;
  // Steps go back to their text form, as the preset holds them.
  for (const Step& s : like.steps) steps.push_back(s.Text());
  p.steps = std::move(steps);
  p.seed = like.seed;
  return p;
}

// Checks in recorded order and returns the first mismatch. An entry with a number must be a slider
// with an equal value. A text is compared with a box first and then with a list. A name the panel
// lacks counts as differing. An empty recording gives "".
std::string ControlsDiffer(const ControlPanel& panel, const std::vector<ControlValue>& recorded) {
  for (const ControlValue& c : recorded) {
    if (c.number) {
      const Slider* s = panel.FindSlider(c.name);
      if (!s || s->Value() != *c.number) return c.name;
    } else if (const TextBox* b = panel.FindBox(c.name)) {
      if (b->Text() != c.text) return c.name;
    } else if (const ComboBox* l = panel.FindList(c.name)) {
      if (l->Text() != c.text) return c.name;
    } else {
      return c.name;
    }
  }
  return {};
}

}  // namespace nb::settings
