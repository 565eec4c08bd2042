#include "batch/options.h"

#include <charconv>

#include "batch/memory_budget.h"
#include "core/control_panel.h"

#ifndef NB_VERSION
#define NB_VERSION "0.1.0"
#endif

namespace nb::batch {

namespace {

// A whole number, all of the text, with an optional sign.
bool ParseWhole(std::string_view text, int64_t* value) {
  const bool plus = !text.empty() && text.front() == '+';
  if (plus) text.remove_prefix(1);
  if (text.empty() || text.front() == '+' || (plus && text.front() == '-')) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return ec == std::errc() && end == text.data() + text.size();
}

bool ParseUnsigned(std::string_view text, uint64_t* value) {
  if (text.empty() || text.front() < '0' || text.front() > '9') return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return ec == std::errc() && end == text.data() + text.size();
}

std::string Quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

std::string SliderLabel(const Slider& s) {
  const ControlInfo& i = s.Info();
  return *i.alias ? std::string(i.alias) + " (" + i.name + ")" : std::string(i.name);
}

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

std::string StepList() {
  std::string s;
  for (const StepName& n : StepNames()) s += std::string(n.name) + ", ";
  return s + "or NAME=VALUE";
}

}  // namespace

const ControlPanel& Catalog() {
  static const ControlPanel panel;
  return panel;
}

const std::vector<StepName>& StepNames() {
  static const std::vector<StepName> names{
      {StepKind::kLine, "line", "Command2", "線描"},
      {StepKind::kSurface, "surface", "Command3", "面描"},
      {StepKind::kAuto, "auto", "Command4", "お ま か せ"},
      {StepKind::kSaturation, "saturation", "Command8", "彩度調節　％"},
      {StepKind::kBlend, "blend", "Command5", "元写真合成"},
      {StepKind::kSave, "save", "Command6", "512x384 保存"},
      {StepKind::kFull, "full", "Command9", "1024x768 保存"},
  };
  return names;
}

std::string Step::Text() const {
  if (kind == StepKind::kSet) return setting.Text();
  for (const StepName& n : StepNames()) {
    if (n.kind == kind) return n.name;
  }
  return "?";
}

const char* Version() { return NB_VERSION; }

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
    if (!ParseWhole(value, &v) || v < s->TableMin() || v > s->TableMax()) {
      *error = Quoted(item) + ": " + SliderLabel(*s) + " takes a whole number from " +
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

bool ParseSteps(std::string_view list, std::vector<Step>* steps, std::string* error) {
  std::vector<Step> out;
  if (list.empty()) {
    *error = "the step list is empty; steps are " + StepList();
    return false;
  }
  while (true) {
    const size_t comma = list.find(',');
    const std::string_view item = list.substr(0, comma);
    Step step;
    bool known = false;
    for (const StepName& n : StepNames()) {
      if (item == n.name) {
        step.kind = n.kind;
        known = true;
      }
    }
    if (!known && item.find('=') != std::string_view::npos) {
      step.kind = StepKind::kSet;
      if (!ParseSetting(item, &step.setting, error)) return false;
      known = true;
    }
    if (!known) {
      *error = (item.empty() ? std::string("an empty step") : "unknown step " + Quoted(item)) +
               "; steps are " + StepList();
      return false;
    }
    out.push_back(std::move(step));
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  *steps = std::move(out);
  return true;
}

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

ParseResult ParseOptions(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  auto fail = [&r](std::string message) {
    r.action = ParseResult::Action::kUsageError;
    r.error = std::move(message);
    return r;
  };
  bool autoSteps = false, fullSize = false, listGiven = false, onlyPhotos = false;
  std::vector<Step> list;

  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (onlyPhotos || arg.size() < 2 || arg[0] != '-') {
      o.photos.push_back(arg);
      continue;
    }
    if (arg == "--") {
      onlyPhotos = true;
      continue;
    }
    // The option's name, and its value when attached ("--seed=5", "-j4").
    std::string name = arg;
    std::optional<std::string> attached;
    if (arg.rfind("--", 0) == 0) {
      const size_t eq = arg.find('=');
      if (eq != std::string::npos) {
        name = arg.substr(0, eq);
        attached = arg.substr(eq + 1);
      }
    } else if (arg.size() > 2) {
      name = arg.substr(0, 2);
      attached = arg.substr(2);
    }
    auto value = [&](std::string* out) {
      if (attached) {
        *out = *attached;
        return true;
      }
      if (i + 1 >= args.size()) return false;
      *out = args[++i];
      return true;
    };
    auto flag = [&attached] { return !attached.has_value(); };

    std::string v;
    if ((name == "-h" || name == "--help") && flag()) {
      r.action = ParseResult::Action::kHelp;
      return r;
    } else if (name == "--version" && flag()) {
      r.action = ParseResult::Action::kVersion;
      return r;
    } else if (name == "--auto" && flag()) {
      autoSteps = true;
    } else if (name == "--full-size" && flag()) {
      fullSize = true;
    } else if ((name == "-q" || name == "--quiet") && flag()) {
      o.quiet = true;
    } else if (name == "--steps" || name == "--set" || name == "--seed" || name == "-o" ||
               name == "--output" || name == "--format" || name == "--report" || name == "-j" ||
               name == "--jobs" || name == "--memory") {
      if (!value(&v)) return fail("option " + name + " needs a value");
      if (name == "--steps") {
        std::string error;
        if (!ParseSteps(v, &list, &error)) return fail(error);
        listGiven = true;
      } else if (name == "--set") {
        Setting s;
        std::string error;
        if (!ParseSetting(v, &s, &error)) return fail(error);
        o.settings.push_back(std::move(s));
      } else if (name == "--seed") {
        uint64_t seed = 0;
        if (!ParseUnsigned(v, &seed) || seed > kMaxSeed) {
          return fail("--seed takes a whole number from 0 to " + std::to_string(kMaxSeed));
        }
        o.seed = seed;
      } else if (name == "-o" || name == "--output") {
        if (v.empty()) return fail(name + " needs a folder");
        o.outputDir = v;
      } else if (name == "--format") {
        if (v != "bmp" && v != "png") return fail("--format takes bmp or png");
        o.format = v == "png" ? Format::kPng : Format::kBmp;
      } else if (name == "--report") {
        if (v.empty()) return fail("--report needs a file name or -");
        o.reportPath = v;
      } else if (name == "--memory") {
        const Result<uint64_t> bytes = ParseMemorySize(v);
        if (!bytes.ok()) return fail("--memory takes " + bytes.status().reason());
        o.memory = *bytes;
      } else {
        int64_t jobs = 0;
        if (!ParseWhole(v, &jobs) || jobs < 1 || jobs > kMaxJobs) {
          return fail(name + " takes a whole number from 1 to " + std::to_string(kMaxJobs));
        }
        o.jobs = static_cast<int>(jobs);
      }
    } else {
      return fail("unknown option " + Quoted(arg));
    }
  }

  if (autoSteps && listGiven) return fail("--auto and --steps cannot be combined");
  if (!listGiven) {
    list = autoSteps ? std::vector<Step>{{StepKind::kAuto, {}}, {StepKind::kSave, {}}}
                     : std::vector<Step>{
                           {StepKind::kLine, {}}, {StepKind::kSurface, {}}, {StepKind::kSave, {}}};
  }
  if (fullSize) {
    auto last = list.end();
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (it->kind == StepKind::kSave) last = it;
    }
    if (last == list.end()) return fail("--full-size needs a save step to replace");
    last->kind = StepKind::kFull;
  }
  o.steps = std::move(list);
  if (o.photos.empty()) return fail("no photo given");
  return r;
}

}  // namespace nb::batch
