#pragma once
// "Paint it again": the settings a PNG nubaros wrote carries, read back and checked.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/status.h"
#include "settings/control_values.h"
#include "settings/preset.h"
#include "settings/steps.h"

namespace nb {
class ControlPanel;
class Session;
}  // namespace nb

namespace nb::settings {

/// The program's version, as --version and a painting's Software entry name it.
const char* Version();

inline constexpr char kCannotReadLike[] = "この絵の設定を読み込めません";

/// What a PNG nubaros wrote carries to paint the same again.
///
/// The original run started from a fresh session: the photo was chosen (which resets every
/// setting), the `--set` items (`Settings`) were applied, then the steps ran, some of which may
/// be NAME=VALUE items, with the seed. `Controls` is the state of every control right after the
/// save that wrote this file, not the state the run started from (the steps and the automatic
/// mode move controls). So a run is reproduced from `Steps` + `Settings` + `Seed` exactly as the
/// original: choose the photo, apply `settings` in order, run `steps` with `seed`. `controls`
/// is never applied before such a run; after the save step that matches, ControlsDiffer can
/// check that the run came out as recorded. The window, which shows settings rather than
/// replaying steps, can apply ControlsPreset(like) after choosing the photo.
struct LikeSettings {
  std::string software;                // "nubaros 0.1.0"
  std::string source;                  // the photo's file name as painted; "" when absent
  std::vector<Step> steps;             // from `Steps`
  std::vector<Setting> settings;       // from `Settings`, in order
  uint64_t seed = 0;                   // from `Seed`
  std::vector<ControlValue> controls;  // from `Controls`: every control after the save
  std::optional<std::string> width;    // `Width`, `Upright` and `Shape` entries, as they stand
  std::optional<std::string> upright;
  std::optional<std::string> shape;
  std::optional<std::string> brush;
  std::vector<std::pair<std::string, std::string>> entries;  // every entry as read
};

/// The keywords of the entries a PNG nubaros wrote carries; other entries are not read.
const std::vector<std::string>& EntryKeywords();

/// How a painting was made, as its PNG entries record it. The entries of the optional parts are
/// written only when asked for, so that files painted without them keep their bytes; each
/// records the option as given, so that --like paints another photo the same way.
struct PaintingRecord {
  std::string steps;                 // as --steps items
  std::string settings;              // the --set items, one a line
  uint64_t seed = 0;                 // the run's seed, from which each Randomize is derived
  std::optional<std::string> width;  // with a full-size save: its --width
  bool upright = false;
  bool photoShape = false;
  bool padBrush = false;  // with a full-size save: --brush pad
};

/// The entries a PNG of the session's painting carries (read back by ReadLikeEntries).
std::vector<std::pair<std::string, std::string>> PaintingEntries(const Session& s,
                                                                 const PaintingRecord& record);

/// Reads and checks the entries of a PNG nubaros wrote. Refuses, with the path and a reason, a
/// PNG without a `Software` entry starting with "nubaros ", one lacking `Steps`, `Settings`,
/// `Seed` or `Controls` or holding one twice, and entries that do not check as the command line
/// checks them: steps, settings, a seed from 0 to kMaxSeed, controls as JSON naming controls of
/// the table with a number for each slider (the settings' sliders inside their ranges) and a
/// text for each box and list, each slider a preset holds, its box and the lists all present.
Result<LikeSettings> ReadLikeEntries(const std::filesystem::path& path);

/// The checks of ReadLikeEntries on entries already read; reasons without a path.
Result<LikeSettings> LikeFromEntries(std::vector<std::pair<std::string, std::string>> entries);

/// Checks the Width, Upright, Shape and Brush entries, which ReadLikeEntries leaves as they
/// stand, as the command line checks --width, --upright, --shape and --brush: Width is "photo"
/// or a whole number from kMinWidth to kMaxWidth, Upright "true" or "false", Shape "photo" or
/// "4:3", Brush "pad" or "fine". The reason names the entry.
Status CheckLikeRender(const LikeSettings& like);

/// The recorded controls that a preset holds, with the steps and the seed.
Preset ControlsPreset(const LikeSettings& like);

/// The name of the first control whose value on the panel differs from the recorded one, or ""
/// when all agree.
std::string ControlsDiffer(const ControlPanel& panel, const std::vector<ControlValue>& recorded);

}  // namespace nb::settings
