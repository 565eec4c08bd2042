#pragma once
// The session as it was before a step, kept so that an undo brings it back: only what the
// step can change.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/control_panel.h"
#include "core/paint_grid.h"
#include "core/services.h"
#include "core/surface.h"
#include "core/work_state.h"

namespace nb {

class Session;

/// The work grids a step may change.
enum StepGrids : unsigned {
  kNoGrids = 0,
  kSourceGrids = 1,  // the sampled photo: SrcR, SrcG, SrcB, SrcGray
  kLineGrids = 2,    // LineMask, LevelMap, LineR, LineG, LineB
  kPaintGrid = 4,
  kEveryGrid = 7,
};

/// What a step may change besides the scalars, the controls and the pad, which every step may.
struct StepChanges {
  unsigned grids = kEveryGrid;
  bool picture = false;  // Picture1: a photo chosen
  /// A pad-size command: it writes the grids over the pad's area only (what a render left
  /// beyond it stays as it is), so only that area is kept.
  bool padArea = false;
};

// NOLINTNEXTLINE(bugprone-reserved-identifier): clang-tidy 14 names the implicit copy's __i0
class UndoPoint {
 public:
  /// Keeps the session as it is now: its work state's scalars, the grids in `changes`, the
  /// controls, the pad, Picture1 when the step may change it, and the choices of the session.
  UndoPoint(const Session& s, StepChanges changes);

  /// Brings the session back to what was kept, the random draws aside (they go on). The grids
  /// outside `changes` must hold what they held when the point was taken. Leaves the point
  /// empty.
  void Restore(Session& s);

  StepChanges Changes() const { return changes_; }
  /// Memory the point holds.
  size_t Bytes() const { return bytes_; }
  /// What a point of these changes of the session as it is now would hold, before taking it.
  static size_t Estimate(const Session& s, StepChanges changes);

 private:
  UndoPoint() = default;

  StepChanges changes_;
  size_t bytes_ = 0;
  WorkScalars scalars_;
  int usedWidth_ = 0, usedHeight_ = 0;
  int keptWidth_ = 0, keptHeight_ = 0;  // the grids' cells kept, from (0, 0)
  std::vector<int32_t> src_[3];
  std::vector<uint8_t> bytes8_[6];  // SrcGray, then the line grids in the order of kByteGrids
  PaintGrid::Kept paint_;
  ControlPanel::Kept panel_;
  Surface::Kept pad_;
  std::optional<Surface::Kept> picture_;
  std::string pictureFolder_;
  PictureColour pictureColour_;
  bool upright_ = false, photoShape_ = false, pictureTurned_ = false;
  bool formAutoRedraw_ = false, padKept_ = false;
};

}  // namespace nb
