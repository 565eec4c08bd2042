#pragma once
// The vocabulary of settings that the window, the batch mode and presets share: NAME=VALUE
// settings of the controls, step lists, the lists' entries and aliases, and the values of the
// options that change a painting (width, shape). Qt-free and without side effects, so any
// string can be fed to it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/shape.h"
#include "core/status.h"

namespace nb {
class ComboBox;
class ControlPanel;
struct CommandDef;
}  // namespace nb

namespace nb::settings {

/// NAME=VALUE for a slider, a box or a list, checked against the table of controls.
struct Setting {
  std::string name;  // control name or alias, as given
  std::string value;
  std::string Text() const { return name + "=" + value; }
  /// NAME=VALUE as an item of a step list (--steps, a preset's steps, a PNG's Steps entry): a
  /// comma or a percent sign of the value is written %2C or %25, so that ParseSteps gives the
  /// value back as it is. Typed texts may hold either.
  std::string StepText() const;
};

/// A button pressed, or a setting between two steps.
struct Step {
  const CommandDef* command = nullptr;  // nullptr: a setting, or random draws skipped
  Setting setting;                      // when command is nullptr and skipDraws 0
  /// Random draws that steps taken back in the window used, so that the steps after them
  /// draw as they did there: "skip:N".
  uint64_t skipDraws = 0;
  std::string Text() const;
};

/// The step item that skips `draws` random draws.
std::string SkipDrawsStep(uint64_t draws);

/// A whole number, all of the text, with one optional sign.
bool ParseWhole(std::string_view text, int64_t* value);
/// A whole number from 0, all of the text, digits only.
bool ParseUnsigned(std::string_view text, uint64_t* value);

/// Seeds stay below 2^53 so that every JSON reader gets the report's seed back exactly.
inline constexpr uint64_t kMaxSeed = (uint64_t{1} << 53) - 1;

/// The most steps a photo runs, and of them saves (save and full), whether from --steps, a
/// preset or --like. A painting by hand takes a few dozen steps, and a save at 1024 x 768 about
/// a second and a few MB; the bounds leave room for experiments while a hostile list cannot
/// keep a run going for hours or fill a disk.
inline constexpr size_t kMaxSteps = 1000;
inline constexpr size_t kMaxSaves = 100;

/// The painted widths --width takes.
inline constexpr int kMinWidth = kMinRenderWidth;
inline constexpr int kMaxWidth = kMaxRenderWidth;
/// --width's value that takes the photo's own width.
inline constexpr char kPhotoWidth[] = "photo";
/// --shape's values: the photo's own shape, or squeezed into 4:3 (the default).
inline constexpr char kPhotoShape[] = "photo";
inline constexpr char kLandscapeShape[] = "4:3";

/// Reads a --shape value (or a PNG's Shape entry): true for "photo", false for "4:3".
Result<bool> ParseShape(const std::string& value);

/// --brush's values: the pad's strokes and lines enlarged, or the fine ones (the default).
inline constexpr char kPadBrush[] = "pad";
inline constexpr char kFineBrush[] = "fine";
/// Reads a --brush value (or a PNG's Brush entry): true for "pad", false for "fine".
Result<bool> ParseBrush(const std::string& value);

/// Checks a --width value (or a PNG's Width entry): "photo" or a whole number from kMinWidth to
/// kMaxWidth.
Status CheckWidth(const std::string& value);

/// Why a list of so many steps, so many of them saves, is refused, or "" when it is not.
std::string StepCountRefusal(size_t steps, size_t saves);
/// Whether the step saves a file.
bool Saves(const Step& step);
/// Parses a comma-separated step list; %2C and %25 in a setting's value are a comma and a
/// percent sign (Setting::StepText), any other % is kept. Returns false with a reason for an
/// unknown step, an empty item, a bad setting, or more than kMaxSteps steps or kMaxSaves saves
/// (found without reading the rest of the list).
bool ParseSteps(std::string_view list, std::vector<Step>* steps, std::string* error);

/// Checks NAME=VALUE: a known control, and for a slider a whole number inside its range.
bool ParseSetting(std::string_view item, Setting* setting, std::string* error);

/// Why a value given on the command line or in a preset is refused, naming its control
/// characters (C0, DEL, C1: "holds a control character, line feed (U+000A); ..."), or "" when it
/// holds none. A value is one line of text: the Settings entry of a PNG holds one setting a
/// line, and a line end in a value would make the rest of it another setting.
std::string ControlCharacterRefusal(std::string_view value);

/// An entry of a list, as the command line may also name it.
struct ListAlias {
  const char* alias;  // "red"
  const char* entry;  // "線描・赤"; "" for the empty text
};
/// The aliases of a list's entries, in the order of --help.
const std::vector<ListAlias>& ListAliases(const ComboBox& list);
/// The entries of a list (its items), whatever panel it belongs to.
const std::vector<std::string>& ListEntries(const ComboBox& list);

/// A --set or --steps setting of a list: one of its entries, or an alias, which becomes its
/// entry. Anything else fails naming the entries and aliases. Other settings pass as they are.
/// (Presets and painting entries keep any text, as the window types it.)
Status TakeListEntry(Setting* setting);

/// Applies a checked setting as the window would: a slider moves (its box follows), a box or a
/// list takes the text.
void ApplySetting(ControlPanel& panel, const Setting& setting);

/// A panel that is only read: names, aliases and ranges from the one table of controls.
const ControlPanel& Catalog();

}  // namespace nb::settings
