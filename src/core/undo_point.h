#pragma once
// The session as it was before a step, kept so that an undo brings it back: only what the
// step can change.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/control_panel.h"
#include "core/packed_rows.h"
#include "core/paint_grid.h"
#include "core/services.h"
#include "core/surface.h"
#include "core/work_state.h"

namespace nb {

class Session;

/// The work grids a step may change.
enum StepGrids : unsigned {
  kNoGrids = 0,
  kSourceColours = 1,  // the sampled photo's SrcR, SrcG, SrcB
  kLineGrids = 2,      // LineMask, LevelMap, LineR, LineG, LineB
  kPaintGrid = 4,
  kSourceGray = 8,                              // its brightness, SrcGray
  kSourceGrids = kSourceColours | kSourceGray,  // the sampled photo
  kEveryGrid = 15,
};

/// What a step may change besides the scalars and the controls, which every step may.
struct StepChanges {
  unsigned grids = kEveryGrid;
  bool picture = false;  // Picture1: a photo chosen
  /// A pad-size command: it writes the grids over the pad's area only (what a render left
  /// beyond it stays as it is), so only that area is kept.
  bool padArea = false;
  bool pad = true;  // it may draw on the pad (Picture4)
  /// The photo's channels are kept by the step's own pass, row by row as it changes them
  /// (`SourceRowKeeper`), rather than copied before it: a copy costs more than the pass saves.
  bool sourceByPass = false;
};

/// The photo's channels over a point's kept area as a pass found them, each row handed over
/// once, by the thread that changes it, before it does; rows of different threads share no
/// memory. A row fitting a byte a cell is kept so, any other whole.
class SourceRowKeeper {
 public:
  /// Where a row's old values go, r, g, b, Width() each: bytes where they all fit, else int32.
  struct Row {
    uint8_t* bytes[3] = {};
    int32_t* wide[3] = {};
  };

  SourceRowKeeper(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  /// Row y (below Height()) as it is now is to be kept: where its values go. The caller writes
  /// them all there, in the same loop as it changes them, so the row is read once.
  Row Take(int y, const int32_t* r, const int32_t* g, const int32_t* b);

 private:
  friend class UndoPoint;
  void Keep(int y, const int32_t* r, const int32_t* g, const int32_t* b);

  int width_, height_;
  PackedRows bytes_[3];
  std::vector<std::vector<int32_t>> wide_;  // r, g, b of a row that does not fit bytes
  std::vector<uint8_t> kept_;               // one byte a row: no two threads share one
};

// NOLINTNEXTLINE(bugprone-reserved-identifier): clang-tidy 14 names the implicit copy's __i0
class UndoPoint {
 public:
  /// Keeps the session as it is now: its work state's scalars, the grids in `changes`, the
  /// controls, the pad, Picture1 when the step may change it, and the choices of the session.
  UndoPoint(const Session& s, StepChanges changes)
      : UndoPoint(s, changes, Compresses(Estimate(s, changes))) {}
  /// As above, the cells compressed or not as asked.
  UndoPoint(const Session& s, StepChanges changes, bool compress);

  /// Brings the session back to what was kept, the random draws aside (they go on). The grids
  /// outside `changes` must hold what they held when the point was taken. Finishes the point
  /// first (a step stopped). Leaves the point empty.
  void Restore(Session& s);

  /// What the step may change; a point taken again for them is taken whole, before the step.
  StepChanges Changes() const {
    StepChanges changes = changes_;
    changes.sourceByPass = false;
    return changes;
  }
  /// While the step runs: where its pass keeps the photo's rows (none when the point kept
  /// them before it).
  SourceRowKeeper* Keeper() { return keeper_.get(); }
  /// The step ended, done or stopped: the rows its pass did not reach are kept as they are.
  void Finish(const Session& s);
  /// Memory the point holds.
  size_t Bytes() const { return bytes_; }
  /// What a point of these changes of the session as it is now would hold uncompressed, before
  /// taking it.
  static size_t Estimate(const Session& s, StepChanges changes);
  /// A point of an estimate this large keeps its cells compressed: they hold several times
  /// less, and the time that costs is small beside the step that made so many (a print-size
  /// render).
  static bool Compresses(size_t estimate) { return estimate > kCompressAbove; }
  static constexpr size_t kCompressAbove = size_t{64} << 20;

 private:
  UndoPoint() = default;

  StepChanges changes_;
  size_t bytes_ = 0;
  WorkScalars scalars_;
  int usedWidth_ = 0, usedHeight_ = 0;
  int keptWidth_ = 0, keptHeight_ = 0;  // the grids' cells kept, from (0, 0)
  // The photo's channels, each cell in as few bytes (1, 2 or 4) as hold every value.
  PackedRows src_[3];
  int srcBytes_[3] = {};
  std::unique_ptr<SourceRowKeeper> keeper_;
  std::vector<std::pair<int, std::vector<int32_t>>> wideRows_;  // rows wider than a byte a cell
  PackedRows bytes8_[6];  // SrcGray, then the line grids in the order of ByteGrids
  PaintGrid::Kept paint_;
  ControlPanel::Kept panel_;
  std::optional<Surface::Kept> pad_;
  std::optional<Surface::Kept> picture_;
  std::string pictureFolder_;
  PictureColour pictureColour_;
  bool upright_ = false, photoShape_ = false, pictureTurned_ = false;
  bool formAutoRedraw_ = false, padKept_ = false;
};

}  // namespace nb
