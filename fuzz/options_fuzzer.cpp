// The batch mode's command line from any bytes: one argument per line (or NUL-separated piece).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "batch/options.h"
#include "core/control_panel.h"
#include "core/headless_services.h"
#include "core/numeric.h"
#include "core/session.h"
#include "core/startup.h"
#include "fuzz_check.h"

namespace {

using nb::batch::ParseResult;
using nb::settings::Setting;
using nb::settings::Step;

std::vector<std::string> Arguments(std::string_view bytes) {
  std::vector<std::string> args;
  std::string arg;
  for (char c : bytes) {
    if (c == '\n' || c == '\0') {
      args.push_back(std::move(arg));
      arg.clear();
    } else {
      arg += c;
    }
  }
  if (!arg.empty()) args.push_back(std::move(arg));
  return args;
}

bool SameSetting(const Setting& a, const Setting& b) {
  return a.name == b.name && a.value == b.value;
}

// A checked setting reads back from its own text.
void CheckSetting(const Setting& setting) {
  Setting again;
  std::string error;
  NB_FUZZ_CHECK(nb::settings::ParseSetting(setting.Text(), &again, &error));
  NB_FUZZ_CHECK(SameSetting(setting, again));
}

// The ranges and values of the controls after start-up, as the batch mode applies settings to
// them; a session is too large to build for every input.
void StartLike(nb::ControlPanel& panel) {
  static const nb::ControlPanel& from = []() -> const nb::ControlPanel& {
    static nb::HeadlessServices services;
    static nb::Session session(services);
    nb::StartUp(session);
    return session.panel;
  }();
  for (size_t i = 0; i < from.Sliders().size(); ++i) {
    nb::Slider& to = *panel.Sliders()[i];
    to.SetMin(from.Sliders()[i]->Min());
    to.SetMax(from.Sliders()[i]->Max());
    to.SetValue(from.Sliders()[i]->Value());
  }
  for (size_t i = 0; i < from.Boxes().size(); ++i) {
    panel.Boxes()[i]->SetText(from.Boxes()[i]->Text());
  }
  for (size_t i = 0; i < from.Lists().size(); ++i) {
    panel.Lists()[i]->SetText(from.Lists()[i]->Text());
  }
}

// Applied as the window would, a checked setting lands where it was aimed and leaves every
// slider inside its range.
void CheckApplied(const Setting& setting) {
  nb::ControlPanel panel;
  StartLike(panel);
  nb::settings::ApplySetting(panel, setting);
  if (const nb::Slider* slider = panel.FindSlider(setting.name)) {
    NB_FUZZ_CHECK(slider->Value() == nb::ValueOf(setting.value));
  } else if (const nb::TextBox* box = panel.FindBox(setting.name)) {
    NB_FUZZ_CHECK(box->Text() == setting.value);
  } else {
    const nb::ComboBox* list = panel.FindList(setting.name);
    NB_FUZZ_CHECK(list && list->Text() == setting.value);
  }
  for (const nb::Slider* s : panel.Sliders()) {
    NB_FUZZ_CHECK(s->Min() <= s->Value() && s->Value() <= s->Max());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> args =
      Arguments(std::string_view(reinterpret_cast<const char*>(data), size));
  const ParseResult r = nb::batch::ParseOptions(args);

  if (r.action == ParseResult::Action::kUsageError) {
    // One line, as the usage error is printed.
    NB_FUZZ_CHECK(!r.error.empty());
    NB_FUZZ_CHECK(r.error.find('\n') == std::string::npos);
    return 0;
  }
  if (r.action != ParseResult::Action::kRun) return 0;

  const nb::batch::Options& o = r.options;
  // Photos to paint, or a preset to write and nothing to paint.
  NB_FUZZ_CHECK(!o.photos.empty() || o.filesFrom || o.savePresetPath);
  NB_FUZZ_CHECK(!o.savePresetPath || (o.photos.empty() && !o.likePath));
  NB_FUZZ_CHECK(!o.filesFrom || !o.filesFrom->empty());
  NB_FUZZ_CHECK(!o.nulSeparated || o.filesFrom);
  // A shard is one of its count, and never without a seed (given, or from a preset or painting,
  // which is checked once they are read).
  NB_FUZZ_CHECK(!o.shard || ((o.seed || o.presetPath || o.likePath) && 1 <= o.shard->index &&
                             o.shard->index <= o.shard->count));
  NB_FUZZ_CHECK(!o.steps.empty());
  NB_FUZZ_CHECK(o.jobs >= 0 && o.jobs <= nb::batch::kMaxJobs);
  NB_FUZZ_CHECK(!o.seed || *o.seed <= nb::settings::kMaxSeed);
  NB_FUZZ_CHECK(!o.outputDir.empty());
  NB_FUZZ_CHECK(!o.reportPath || !o.reportPath->empty());

  // Photos keep the command line's order.
  size_t next = 0;
  for (const std::string& photo : o.photos) {
    while (next < args.size() && args[next] != photo) ++next;
    NB_FUZZ_CHECK(next < args.size());
    ++next;
  }

  for (const Setting& setting : o.settings) {
    CheckSetting(setting);
    CheckApplied(setting);
  }

  // The step list reads back from its own text.
  std::string list;
  for (const Step& step : o.steps) {
    list += (list.empty() ? "" : ",") + step.Text();
    if (!step.command && step.skipDraws == 0) {
      CheckSetting(step.setting);
      CheckApplied(step.setting);
    }
  }
  std::vector<Step> again;
  std::string error;
  NB_FUZZ_CHECK(nb::settings::ParseSteps(list, &again, &error));
  NB_FUZZ_CHECK(again.size() == o.steps.size());
  for (size_t i = 0; i < again.size(); ++i) {
    NB_FUZZ_CHECK(again[i].command == o.steps[i].command);
    NB_FUZZ_CHECK(again[i].skipDraws == o.steps[i].skipDraws);
    NB_FUZZ_CHECK(SameSetting(again[i].setting, o.steps[i].setting));
  }
  return 0;
}
