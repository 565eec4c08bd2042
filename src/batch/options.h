#pragma once
// The command line of `nubaros paint`: its options, read into Options. Qt-free and without side
// effects, so any string can be fed to it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/status.h"
#include "settings/steps.h"
#include "timelapse/encoder.h"

namespace nb::batch {

// The batch mode speaks the settings' vocabulary (Setting, Step, ParseSteps, ...) unqualified.
using namespace nb::settings;

enum class Format { kBmp, kPng };

inline constexpr int kMaxJobs = 256;
inline constexpr int kMaxThreads = 256;
/// The batch mode's line for a photo painted squeezed that --shape photo would keep.
inline constexpr char kSqueezed[] = "squeezed to 4:3; --shape photo keeps its shape";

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
  int frames = timelapse::kDefaultFrames;     // of each time-lapse, besides the held last one
  int fps = timelapse::kDefaultFps;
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

/// The text of --help.
std::string UsageText();

}  // namespace nb::batch
