#pragma once
// Settings that travel: preset files.
//
// A preset holds the controls a user sets, and optionally the steps, a seed and the options
// that change the painting besides (the painted width, upright portraits, the shape, the brush):
//   {"version": 1,
//    "sliders": {"HScroll3": 85, ...},   every slider that has a value box
//    "boxes":   {"Text5": "85", ...},    the value boxes of those sliders, kept apart because a
//                                        box may be typed away from its slider
//    "lists":   {"Combo2": "線描", "Combo1": "乗除"},   any text, as the window's lists take
//    "steps":   ["line", "contour=40", "line", "surface", "save"],   optional
//    "seed":    42,                                                   optional
//    "width":   4096,      optional: as --width, a whole number or "photo"
//    "upright": true,      optional: --upright
//    "shape":   "photo",   optional: as --shape, "photo" or "4:3"
//    "brush":   "pad"}     optional: as --brush, "pad" or "fine"
// An option that changes the painting belongs here too, so that a preset paints as the run
// that saved it.
// The other controls are the program's own output, which the user reads but does not set: the
// progress sliders (HScroll2, HScroll4), the pad's and the source view's scroll bars
// (HScroll17, VScroll2, HScroll1, VScroll1), the picture's size and averages (Text2, Text3,
// Text36, Text15..Text17), which the choice of a picture and the sampling write, and the
// caption boxes (Text4, Text10).
//
// Reading is strict, then all or nothing: every key is checked (a slider position must be a
// whole number inside its range, boxes and lists take texts of one line without control
// characters, the steps as the command line takes them, the seed from 0 to kMaxSeed, names of the
// control table only), and a preset with any error is refused naming the key, so nothing is applied
// from it. A settings object may name only some controls; the others are left as they are. Keys
// this version does not know at the top level are kept and written back when the preset is
// rewritten. A newer version is refused. Control names are written by name; aliases ("contour") are
// read too.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/status.h"
#include "settings/control_values.h"
#include "settings/steps.h"

namespace nb {
class ControlPanel;
class Slider;
class TextBox;
}  // namespace nb

namespace nb::settings {

inline constexpr int kPresetVersion = 1;

/// Captions for the window's message boxes; the reason (English) follows on the next line.
inline constexpr char kCannotReadPreset[] = "プリセットを読み込めません";
inline constexpr char kCannotSavePreset[] = "プリセットを保存できません";

struct Preset {
  struct SliderPosition {
    std::string name;  // control name
    int value = 0;
    bool operator==(const SliderPosition&) const = default;
  };
  struct Text {
    std::string name;  // control name
    std::string text;
    bool operator==(const Text&) const = default;
  };
  std::vector<SliderPosition> sliders;  // in the order of the control table
  std::vector<Text> boxes;
  std::vector<Text> lists;
  std::optional<std::vector<std::string>> steps;  // items as --steps takes them, one step each
  std::optional<uint64_t> seed;
  std::optional<std::string> width;  // as Options::width: digits or kPhotoWidth
  std::optional<bool> upright;       // as Options::upright
  std::optional<bool> photoShape;    // as Options::photoShape
  std::optional<bool> padBrush;      // as Options::padBrush
  /// Top-level keys this version does not know, with their JSON text, in file order.
  std::vector<std::pair<std::string, std::string>> unknown;

  bool operator==(const Preset&) const = default;
};

/// True for the sliders a preset holds: those with a value box (the settings of the window).
bool IsPresetSlider(const Slider& slider);
/// True for the boxes a preset holds: the value boxes of those sliders.
bool IsPresetBox(const TextBox& box);

/// Checks a preset's JSON text; the reason names the key at fault, with the window's captions
/// of its control ("sliders.HScroll3 (輪郭 粗密): ...").
Result<Preset> ParsePreset(std::string_view json);
/// ParsePreset on a file's contents; the reason starts with the path.
Result<Preset> ReadPreset(const std::filesystem::path& path);

/// The preset as JSON (UTF-8, two-space indent, ending in a line feed). Bytes of a text that
/// are not UTF-8 become U+FFFD.
std::string PresetJson(const Preset& preset);
/// Whether a preset may be written at path: when nothing is there, or an empty regular file,
/// or one that holds a preset (a JSON object with a whole-number version). Anything else (a
/// photo, a painting, a report, a folder, a device, a pipe) is refused with the path and why,
/// so that naming the wrong file loses nothing.
Status CheckPresetPlace(const std::filesystem::path& path);
/// Writes the preset to path, a new file or one CheckPresetPlace allows to replace (the window
/// asks first; on the command line naming the file is the ask). The content goes to a
/// temporary file beside it (unnamed where the file system allows, else a short hidden name,
/// so every name the file system takes can be given), synced, then takes the name in one
/// step, so a failure or a signal leaves the old file as it was and nothing partial. A
/// symbolic link is followed and its target replaced; a replaced file keeps its permissions.
/// A box or list text with a control character, which ParsePreset would refuse, is refused
/// before anything is written, named as ParsePreset names it.
Status WritePreset(const std::filesystem::path& path, const Preset& preset);

/// Every slider position, box text and list text a preset holds, from the panel; no steps, no
/// seed, no width, upright or shape.
Preset PresetFromPanel(const ControlPanel& panel);

/// The settings a run starts from: every slider at its start value, its box showing it, the
/// lists' start texts; as after start-up or the choice of a picture in a fresh session.
Preset StartPreset();

/// The preset that `base` over the start settings, then the --set items applied as the window
/// would apply them, make: what `--save-preset FILE [--preset OLD] [--set ...]` writes. The
/// steps, the seed, the width, upright, shape and brush and the unknown keys of base are kept. The
/// settings must come from ParseSetting.
Preset WithSettings(const Preset& base, const std::vector<Setting>& settings);

/// Moves the sliders and fills the boxes and lists as a user would: each slider first (its box
/// follows when it moves), then each box's text, so a box typed away from its slider stays so;
/// then the lists. Controls the preset does not name are left as they are. The steps, the
/// seed, the width, upright, shape and brush are for the run and not applied here. The preset must
/// come from ParsePreset or PresetFromPanel (names checked).
void ApplyPreset(ControlPanel& panel, const Preset& preset);

/// The preset's controls as --set items that ApplySetting, in order, applies exactly as
/// ApplyPreset does: the sliders, then the boxes, then the lists. A run that takes a preset can
/// put these before its own --set items and record them all in the `Settings` entry of its
/// PNG files, so that the entries alone repeat the run.
std::vector<Setting> PresetSettings(const Preset& preset);

/// Reads the preset file and applies its controls to the panel, or leaves the panel untouched
/// and says why (the path and the key at fault). The width, upright, shape and brush are the
/// caller's to apply.
Status LoadPreset(ControlPanel& panel, const std::filesystem::path& path);

}  // namespace nb::settings
