#pragma once
// The command line of `nubaros paint`: options, the step list and control settings. Qt-free and
// without side effects, so any string can be fed to it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/status.h"
#include "timelapse/encoder.h"

namespace nb {
class ComboBox;
class ControlPanel;
struct CommandDef;
}  // namespace nb

namespace nb::batch {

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

enum class Format { kBmp, kPng };

/// Seeds stay below 2^53 so that every JSON reader gets the report's seed back exactly.
inline constexpr uint64_t kMaxSeed = (uint64_t{1} << 53) - 1;
inline constexpr int kMaxJobs = 256;
inline constexpr int kMaxThreads = 256;
/// The most steps a photo runs, and of them saves (save and full), whether from --steps, a
/// preset or --like. A painting by hand takes a few dozen steps, and a save at 1024 x 768 about
/// a second and a few MB; the bounds leave room for experiments while a hostile list cannot
/// keep a run going for hours or fill a disk.
inline constexpr size_t kMaxSteps = 1000;
inline constexpr size_t kMaxSaves = 100;
/// The painted widths --width takes.
inline constexpr int kMinWidth = 512;
inline constexpr int kMaxWidth = 8192;
/// --width's value that takes the photo's own width.
inline constexpr char kPhotoWidth[] = "photo";
/// --shape's values: the photo's own shape, or squeezed into 4:3 (the default).
inline constexpr char kPhotoShape[] = "photo";
inline constexpr char kLandscapeShape[] = "4:3";
/// The batch mode's line for a photo painted squeezed that --shape photo would keep.
inline constexpr char kSqueezed[] = "squeezed to 4:3; --shape photo keeps its shape";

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

/// This run paints shard K of N: the photos whose FNV-1a of SaveKey modulo N is K - 1.
struct Shard {
  uint64_t index = 1;  // K, 1 to count
  uint64_t count = 1;  // N
};

struct Options {
  std::vector<std::string> photos;       // given as arguments
  std::optional<std::string> filesFrom;  // a file listing more photos; "-" for standard input
  bool nulSeparated = false;             // the list's names end in NUL, not in a line end
  bool recursive = false;                // -r: folders given are listed with their subfolders
  std::optional<Shard> shard;
  std::vector<Step> steps;
  std::vector<Setting> settings;  // --set, applied after the choice
  std::optional<uint64_t> seed;   // empty: from the clock
  std::string outputDir = ".";
  Format format = Format::kBmp;
  std::optional<std::string> reportPath;  // "-" for standard output
  int jobs = 0;                           // 0: one per core
  int threads = 0;                        // --threads: each photo's; 0: the cores shared out
  std::optional<uint64_t> memory;         // --memory in bytes; empty: a quarter of what is free
  bool quiet = false;
  /// Full-size runs at this width: digits, or kPhotoWidth; empty: 1024.
  std::optional<std::string> width;
  std::optional<bool> upright;                // --upright; empty when not given
  std::optional<bool> photoShape;             // --shape photo (true) or 4:3; empty: not given
  std::optional<bool> padBrush;               // --brush pad (true) or fine; empty: not given
  std::optional<std::string> presetPath;      // --preset: read before painting
  std::optional<std::string> likePath;        // --like: a nubaros PNG to paint the same again
  std::optional<std::string> savePresetPath;  // --save-preset: write a preset, paint nothing
  bool stepsGiven = false;                    // --steps, --auto or --full-size given
  bool formatGiven = false;                   // --format given
  std::optional<timelapse::Kind> timelapse;   // the process recorded beside each painting
  int frames = 150;                           // of each time-lapse, besides the held last one
  int fps = 30;
};

struct ParseResult {
  enum class Action { kRun, kHelp, kVersion, kUsageError };
  Action action = Action::kRun;
  Options options;
  std::string error;  // for kUsageError: one line naming what is allowed
};

/// Parses the arguments after "paint". Reads no file: --files-from is only named here.
ParseResult ParseOptions(const std::vector<std::string>& args);

struct ParseState;

/// Takes one option argument ("--seed=5", "--seed", "-j4") as the command line does; `next`
/// gives the argument after it for a value not attached, or null at the end.
Status TakeArgument(ParseState& state, const std::string& arg,
                    const std::function<const std::string*()>& next);

/// Options given one by one by their long names, as a program that links the painter gives
/// them: each taken, or refused with the same text, as on the command line.
class OptionSetter {
 public:
  OptionSetter();
  ~OptionSetter();
  OptionSetter(const OptionSetter&) = delete;
  OptionSetter& operator=(const OptionSetter&) = delete;
  /// Takes --longName with its value (none for a flag). A refusal changes nothing.
  Status Set(const std::string& longName, const std::optional<std::string>& value);
  /// The options as ParseOptions gives them once every option is read (photos aside).
  Result<Options> Finish() const;

 private:
  std::unique_ptr<Options> options_;
  std::unique_ptr<ParseState> state_;
};

/// One option: the parser and --help are both made from the table of them.
struct OptionDef {
  const char* group;      // the heading it is listed under in --help
  const char* shortName;  // "-o", or ""
  const char* longName;   // "--output", or ""
  const char* arg;        // the value's name in --help; "" for a flag
  std::string help;       // its lines in --help
  /// Takes the value (empty for a flag); a failure's reason is the usage error.
  Status (*apply)(ParseState& state, const std::string& value);
};

/// Every option of `nubaros paint`, in the order of --help.
const std::vector<OptionDef>& OptionTable();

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

/// The text of --help.
std::string UsageText();

/// The program's version.
const char* Version();

}  // namespace nb::batch
