#pragma once
// Which button is which command: the one table that the window's buttons and the batch mode's
// steps are built from.
#include <cstddef>
#include <iterator>
#include <span>
#include <string_view>

#include "adjust/blend.h"
#include "adjust/saturation.h"
#include "auto/auto_painting.h"
#include "core/undo_point.h"
#include "line/line_drawing.h"
#include "output/full_size.h"
#include "output/save.h"
#include "surface/surface_painting.h"

namespace nb {

enum class CommandId { kLine, kSurface, kAuto, kSaturation, kBlend, kSave, kFull };

struct CommandDef {
  CommandId id;
  const char* button;   // the window's control
  const char* caption;  // the button's caption
  const char* step;     // the batch mode's name for pressing it
  Outcome (*click)(Session&);
  bool paintsStrokes;  // its progress is the stroke slider's rather than the row slider's
  unsigned grids;      // the work grids it may change (StepGrids), which its undo point keeps
};

/// Every button that runs a command, in the order of CommandId.
inline constexpr CommandDef kCommands[] = {
    {CommandId::kLine, "Command2", "線描", "line", &Command2Click, false,
     kSourceGrids | kLineGrids},
    // The surface ends with the lines drawn over it, in their colours of the moment.
    {CommandId::kSurface, "Command3", "面描", "surface", &Command3Click, true,
     kPaintGrid | kLineGrids},
    {CommandId::kAuto, "Command4", "お ま か せ", "auto", &Command4Click, true, kEveryGrid},
    {CommandId::kSaturation, "Command8", "彩度調節　％", "saturation", &Command8Click, false,
     kSourceColours},
    // The capture of the pad before a blend or a save goes into the paint grid.
    {CommandId::kBlend, "Command5", "元写真合成", "blend", &Command5Click, false, kPaintGrid},
    {CommandId::kSave, "Command6", "512x384 保存", "save", &Command6Click, false, kPaintGrid},
    {CommandId::kFull, "Command9", "1024x768 保存", "full", &Command9Click, true, kEveryGrid},
};

static_assert(
    [] {
      for (size_t i = 0; i < std::size(kCommands); ++i) {
        if (static_cast<size_t>(kCommands[i].id) != i) return false;
      }
      return true;
    }(),
    "kCommands is indexed by CommandId");

constexpr std::span<const CommandDef> Commands() { return kCommands; }

constexpr const CommandDef& CommandOf(CommandId id) { return kCommands[static_cast<int>(id)]; }

/// What pressing the command may change, for its undo point: its grids, over the pad's area
/// unless it renders.
constexpr StepChanges ChangesOf(const CommandDef& command) {
  // The saturation changes the sampled photo only: it draws nothing.
  return {command.grids, false, command.id != CommandId::kFull,
          command.id != CommandId::kSaturation};
}
/// The same for the session as it is now: a line drawing that does not sample leaves the
/// photo's grids.
inline StepChanges ChangesOf(const CommandDef& command, const Session& s) {
  StepChanges changes = ChangesOf(command);
  if (command.id == CommandId::kLine && !LineDrawingSamples(s.st)) changes.grids = kLineGrids;
  return changes;
}

/// Presses the command's button: what it saved, whether a check refused it or a save failed,
/// or whether it was stopped (Services::RequestStop). A stopped command saved nothing; a
/// stopped full-size render leaves the session as a render whose file could not be written,
/// a stopped sketch-pad command leaves the pad as drawn so far, to be captured anew. Any
/// stop request left over is forgotten.
Outcome RunCommand(Session& s, const CommandDef& command);

/// Saves again the painting that a save command (Command6, Command9) made but could not
/// write, into the session's save folder as it is now; nothing is painted anew.
Outcome RetrySave(Session& s, const CommandDef& command);

/// The command a batch step name presses; nullptr when there is none.
constexpr const CommandDef* FindStep(std::string_view step) {
  for (const CommandDef& c : kCommands) {
    if (step == c.step) return &c;
  }
  return nullptr;
}

}  // namespace nb
