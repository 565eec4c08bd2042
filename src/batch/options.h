#pragma once
// The command line of `nubaros paint`: options, the step list and control settings. Qt-free and
// without side effects, so any string can be fed to it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nb {
class ControlPanel;
}

namespace nb::batch {

/// A button of the window that a step presses, or a setting between two steps.
enum class StepKind { kLine, kSurface, kAuto, kSaturation, kBlend, kSave, kFull, kSet };

/// The steps that press a button, as the command line names them.
struct StepName {
  StepKind kind;
  const char* name;     // on the command line
  const char* button;   // the window's control
  const char* caption;  // the button's caption
};
const std::vector<StepName>& StepNames();

/// NAME=VALUE for a slider, a box or a list, checked against the table of controls.
struct Setting {
  std::string name;  // control name or alias, as given
  std::string value;
  std::string Text() const { return name + "=" + value; }
};

struct Step {
  StepKind kind = StepKind::kLine;
  Setting setting;  // for kSet only
  std::string Text() const;
};

enum class Format { kBmp, kPng };

/// Seeds stay below 2^53 so that every JSON reader gets the report's seed back exactly.
inline constexpr uint64_t kMaxSeed = (uint64_t{1} << 53) - 1;
inline constexpr int kMaxJobs = 256;

struct Options {
  std::vector<std::string> photos;
  std::vector<Step> steps;
  std::vector<Setting> settings;  // --set, applied after the choice
  std::optional<uint64_t> seed;   // empty: from the clock
  std::string outputDir = ".";
  Format format = Format::kBmp;
  std::optional<std::string> reportPath;  // "-" for standard output
  int jobs = 0;                           // 0: one per core
  std::optional<uint64_t> memory;         // --memory in bytes; empty: a quarter of what is free
  bool quiet = false;
};

struct ParseResult {
  enum class Action { kRun, kHelp, kVersion, kUsageError };
  Action action = Action::kRun;
  Options options;
  std::string error;  // for kUsageError: one line naming what is allowed
};

/// Parses the arguments after "paint".
ParseResult ParseOptions(const std::vector<std::string>& args);

/// Parses a comma-separated step list. Returns false with a reason for an unknown step, an
/// empty item or a bad setting.
bool ParseSteps(std::string_view list, std::vector<Step>* steps, std::string* error);

/// Checks NAME=VALUE: a known control, and for a slider a whole number inside its range.
bool ParseSetting(std::string_view item, Setting* setting, std::string* error);

/// Applies a checked setting as the window would: a slider moves (its box follows), a box or a
/// list takes the text.
void ApplySetting(ControlPanel& panel, const Setting& setting);

/// A panel that is only read: names, aliases and ranges from the one table of controls.
const ControlPanel& Catalog();

/// The text of --help.
std::string UsageText();

/// The program's version.
const char* Version();

}  // namespace nb::batch
