// The steps and settings of a run: NAME=VALUE items, the step list and its items, the lists'
// entries and aliases, and applying a setting to the controls as the window would.
#include "settings/steps.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "core/control_panel.h"
#include "output/commands.h"
#include "settings/json_text.h"

namespace nb::settings {

namespace {

// An alias and a name give "alias (name)"; a control whose alias is empty is shown by its name
// alone.
std::string Label(const ControlInfo& i) {
  return *i.alias ? std::string(i.alias) + " (" + i.name + ")" : std::string(i.name);
}

// Builds the list of names for an unknown-control error: first every non-empty alias of the
// sliders and the lists, then every slider, box and list name after "; or a control name: ". The
// add lambda skips empty aliases and puts ", " only between entries.
std::string ControlNames() {
  const ControlPanel& p = Catalog();
  std::string aliases, names;
  auto add = [](std::string& to, const char* name) {
    if (!*name) return;
    if (!to.empty()) to += ", ";
    to += name;
  };
  for (const Slider* s : p.Sliders()) add(aliases, s->Info().alias);
  for (const ComboBox* l : p.Lists()) add(aliases, l->Info().alias);
  for (const Slider* s : p.Sliders()) add(names, s->Info().name);
  for (const TextBox* b : p.Boxes()) add(names, b->Info().name);
  for (const ComboBox* l : p.Lists()) add(names, l->Info().name);
  return aliases + "; or a control name: " + names;
}

// A step item with %2C and %25 made a comma and a percent sign again (Setting::StepText).
std::string Unescaped(std::string_view item) {
  // Each %2C, %2c or %25 counts as one character and the index skips its other two. Any other
  // percent sign, or a cut-off "%2" at the end, is copied as it is. For example, "a%2Cb%25"
  // becomes "a,b%".
  std::string out;
  for (size_t i = 0; i < item.size(); ++i) {
    const std::string_view code = item.substr(i, 3);
    if (code == "%2C" || code == "%2c" || code == "%25") {
      out += code == "%25" ? '%' : ',';
      i += 2;
    } else {
      out += item[i];
    }
  }
  return out;
}

// Every command's step text, each followed by ", ", and then "or NAME=VALUE".
std::string StepList() {
  std::string s;
  for (const CommandDef& c : Commands()) s += std::string(c.step) + ", ";
  return s + "or NAME=VALUE";
}

}  // namespace

// A function-local static is built once, on the first call, and shared read-only by every lookup
// of names, aliases and ranges.
const ControlPanel& Catalog() {
  static const ControlPanel panel;
  return panel;
}

namespace {
constexpr std::string_view kSkipDraws = "skip:";
}  // namespace

// The percent sign is escaped too, so a value that literally holds "%2C" survives the round trip:
// it is written "%252C", and Unescaped gives back "%2C".
std::string Setting::StepText() const {
  std::string item = name + "=";
  for (const char c : value) {
    if (c == ',') {
      item += "%2C";
    } else if (c == '%') {
      item += "%25";
    } else {
      item += c;
    }
  }
  return item;
}

// A command wins over a skip count, and a skip count wins over the setting.
std::string Step::Text() const {
  if (command) return command->step;
  return skipDraws > 0 ? SkipDrawsStep(skipDraws) : setting.StepText();
}

std::string SkipDrawsStep(uint64_t draws) {
  return std::string(kSkipDraws) + std::to_string(draws);
}

// The name ends at the first '=', so the value may hold further '=' signs or be empty. A leading
// '=' is refused. Only sliders have their value checked here; boxes and lists accept any text.
bool ParseSetting(std::string_view item, Setting* setting, std::string* error) {
  const size_t eq = item.find('=');
  if (eq == std::string_view::npos || eq == 0) {
    *error = Quoted(item) + " is not NAME=VALUE";
    return false;
  }
  const std::string_view name = item.substr(0, eq), value = item.substr(eq + 1);
  const ControlPanel& p = Catalog();
  if (const Slider* s = p.FindSlider(name)) {
    int64_t v = 0;
    // ParseWhole accepts "+5" and "-5" but refuses "5.0" and "5 ". The range comes from the
    // control table.
    if (!ParseWhole(value, &v) || v < s->TableMin() || v > s->TableMax()) {
      *error = Quoted(item) + ": " + Label(s->Info()) + " takes a whole number from " +
               std::to_string(s->TableMin()) + " to " + std::to_string(s->TableMax());
      return false;
    }
  } else if (!p.FindBox(name) && !p.FindList(name)) {
    *error = "unknown control " + Quoted(name) + "; controls are " + ControlNames();
    return false;
  }
  *setting = {std::string(name), std::string(value)};
  return true;
}

// Every byte from 0x20 up passes, except 0x7F, so ordinary UTF-8 passes. A C1 character is seen as
// its two bytes C2 80..C2 9F and named by its second byte.
std::string ControlCharacterRefusal(std::string_view value) {
  std::string named;
  size_t count = 0;
  for (size_t i = 0; i < value.size(); ++i) {
    unsigned code = static_cast<unsigned char>(value[i]);
    // U+0080..U+009F arrive as C2 80..C2 9F.
    const unsigned next = i + 1 < value.size() ? static_cast<unsigned char>(value[i + 1]) : 0;
    if (code == 0xC2 && next >= 0x80 && next < 0xA0) {
      code = next;
      ++i;
    } else if (code >= 0x20 && code != 0x7F) {
      continue;
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "U+%04X", code);
    const std::string name = code == '\t'   ? std::string("tab (") + hex + ")"
                             : code == '\n' ? std::string("line feed (") + hex + ")"
                             : code == '\r' ? std::string("carriage return (") + hex + ")"
                                            : std::string(hex);
    // Each code is named once. For "a\tb\t", only tab is named, the count is 1, and the singular
    // wording is used.
    if (named.find(hex) != std::string::npos) continue;
    named += (named.empty() ? "" : ", ") + name;
    ++count;
  }
  if (named.empty()) return {};
  return (count == 1 ? "holds a control character, " : "holds control characters, ") + named +
         "; a value is one line of text";
}

// When both bounds are passed, the steps are named. For example, 1001 steps give "more than 1000
// steps; a photo takes at most 1000 steps, 100 of them saves".
std::string StepCountRefusal(size_t steps, size_t saves) {
  if (steps <= kMaxSteps && saves <= kMaxSaves) return {};
  return "more than " +
         (steps > kMaxSteps ? std::to_string(kMaxSteps) + " steps"
                            : std::to_string(kMaxSaves) + " saves") +
         "; a photo takes at most " + std::to_string(kMaxSteps) + " steps, " +
         std::to_string(kMaxSaves) + " of them saves";
}

bool Saves(const Step& step) {
  return step.command &&
         (step.command->id == CommandId::kSave || step.command->id == CommandId::kFull);
}

// Each item is tried in turn as a command, as skip:N, and as NAME=VALUE. Because the count is
// checked after every item, an overlong list fails at its first excess item. *steps is written
// only on success. A trailing comma leaves an empty last item, which is refused.
bool ParseSteps(std::string_view list, std::vector<Step>* steps, std::string* error) {
  std::vector<Step> out;
  size_t saves = 0;
  if (list.empty()) {
    *error = "the step list is empty; steps are " + StepList();
    return false;
  }
  while (true) {
    const size_t comma = list.find(',');
    const std::string_view item = list.substr(0, comma);
    Step step;
    step.command = FindStep(item);
    if (item.starts_with(kSkipDraws)) {
      uint64_t draws = 0;
      // ParseUnsigned refuses a sign and an empty count, so "skip:", "skip:+3" and "skip:0" all
      // fail.
      if (!ParseUnsigned(item.substr(kSkipDraws.size()), &draws) || draws == 0) {
        *error = Quoted(item) + ": skip: takes a whole number of random draws from 1";
        return false;
      }
      step.skipDraws = draws;
    }
    const bool known =
        step.command || step.skipDraws > 0 || item.find('=') != std::string_view::npos;
    // The whole item is unescaped before checking, and ParseSetting's own error is passed on.
    if (!step.command && !step.skipDraws && known &&
        !ParseSetting(Unescaped(item), &step.setting, error)) {
      return false;
    }
    if (!known) {
      *error = (item.empty() ? std::string("an empty step") : "unknown step " + Quoted(item)) +
               "; steps are " + StepList();
      return false;
    }
    saves += Saves(step) ? 1 : 0;
    out.push_back(std::move(step));
    if (std::string why = StepCountRefusal(out.size(), saves); !why.empty()) {
      *error = std::move(why);
      return false;
    }
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  *steps = std::move(out);
  return true;
}

namespace {

// Copies each entry's alias and text in table order.
template <class Rule, size_t n>
std::vector<ListAlias> AliasesOf(const ListEntry<Rule> (&entries)[n]) {
  std::vector<ListAlias> aliases;
  for (const ListEntry<Rule>& e : entries) aliases.push_back({e.alias, e.text});
  return aliases;
}

}  // namespace

// Combo1 gets the surface aliases and any other list gets the line aliases. Each vector is built
// once.
const std::vector<ListAlias>& ListAliases(const ComboBox& list) {
  static const std::vector<ListAlias> surface = AliasesOf(kSurfaceEntries);
  static const std::vector<ListAlias> line = AliasesOf(kLineEntries);
  return std::string_view(list.Info().name) == "Combo1" ? surface : line;
}

const std::vector<std::string>& ListEntries(const ComboBox& list) {
  return std::string_view(list.Info().name) == "Combo1" ? SurfaceTypes() : LineTypes();
}

// A name that is not a list passes unchanged. For a list, an exact entry is kept, a matching alias
// is replaced by its entry, and anything else fails. The failure message lists the entries and
// then the aliases, and marks an alias of the empty text "(empty)".
Status TakeListEntry(Setting* setting) {
  const ComboBox* list = Catalog().FindList(setting->name);
  if (!list) return {};
  const std::vector<std::string>& entries = ListEntries(*list);
  if (std::find(entries.begin(), entries.end(), setting->value) != entries.end()) return {};
  std::string named;
  for (const std::string& e : entries) named += (named.empty() ? "" : ", ") + e;
  for (const ListAlias& a : ListAliases(*list)) {
    if (setting->value == a.alias) {
      setting->value = a.entry;
      return {};
    }
    named += std::string(", ") + a.alias + (*a.entry ? "" : " (empty)");
  }
  return Status::Fail(Quoted(setting->Text()) + ": " + Label(list->Info()) + " takes " + named);
}

// The name is looked up as a slider, then a box, then a list. A slider value that is not a whole
// number is ignored. An unknown name changes nothing.
void ApplySetting(ControlPanel& panel, const Setting& setting) {
  if (Slider* s = panel.FindSlider(setting.name)) {
    int64_t v = 0;
    if (ParseWhole(setting.value, &v)) s->SetValue(static_cast<double>(v));
  } else if (TextBox* b = panel.FindBox(setting.name)) {
    b->SetText(setting.value);
  } else if (ComboBox* l = panel.FindList(setting.name)) {
    l->SetText(setting.value);
  }
}

// The '+' is stripped by hand because from_chars rejects a leading '+' but reads '-'. "+-5",
// "++5", "" and "+" are refused. Overflow and trailing characters make from_chars fail or stop
// short.
bool ParseWhole(std::string_view text, int64_t* value) {
  const bool plus = !text.empty() && text.front() == '+';
  if (plus) text.remove_prefix(1);
  if (text.empty() || text.front() == '+' || (plus && text.front() == '-')) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return ec == std::errc() && end == text.data() + text.size();
}

bool ParseUnsigned(std::string_view text, uint64_t* value) {
  // The first character must be a digit, so a sign is refused. Leading zeros are accepted.
  if (text.empty() || text.front() < '0' || text.front() > '9') return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return ec == std::errc() && end == text.data() + text.size();
}

Result<bool> ParseShape(const std::string& value) {
  // Only the exact, case-sensitive texts are accepted.
  if (value == kPhotoShape) return true;
  if (value == kLandscapeShape) return false;
  return Status::Fail("--shape takes photo or 4:3, not " + Quoted(value));
}

Result<bool> ParseBrush(const std::string& value) {
  if (value == kPadBrush) return true;
  if (value == kFineBrush) return false;
  return Status::Fail("--brush takes pad or fine, not " + Quoted(value));
}

Status CheckWidth(const std::string& value) {
  int64_t w = 0;
  // "photo" is matched exactly. Otherwise ParseWhole allows a leading '+', so "+4096" passes when
  // 4096 is in range.
  if (value == kPhotoWidth || (ParseWhole(value, &w) && w >= kMinWidth && w <= kMaxWidth)) {
    return {};
  }
  return Status::Fail("--width takes a whole number from " + std::to_string(kMinWidth) + " to " +
                      std::to_string(kMaxWidth) + ", or photo, not " + Quoted(value));
}

}  // namespace nb::settings
