#pragma once
// The main window's work state: the scalars, five flags and twelve work grids through which
// the commands exchange data. Only Aspect is ever tested for empty.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "core/grid.h"
#include "core/paint_grid.h"

namespace nb {

/// The sampled photo, read only: three channels and the brightness.
struct SourceView {
  const WorkGrid<int32_t>& r;
  const WorkGrid<int32_t>& g;
  const WorkGrid<int32_t>& b;
  const WorkGrid<uint8_t>& gray;
};

/// The sampled photo, to be written: by the sampling, and by the saturation change (r, g, b).
struct SourceGrids {
  WorkGrid<int32_t>& r;
  WorkGrid<int32_t>& g;
  WorkGrid<int32_t>& b;
  WorkGrid<uint8_t>& gray;
  operator SourceView() const { return {r, g, b, gray}; }
};

/// The line colours, 0..255 per channel.
struct LineColourGrids {
  WorkGrid<uint8_t>& r;
  WorkGrid<uint8_t>& g;
  WorkGrid<uint8_t>& b;
};

/// The work state's scalars and flags: what an undo point copies whole.
struct WorkScalars {
  std::string FileName;
  float ImageWidth = 0;
  float ImageHeight = 0;
  std::optional<double> Aspect;  // empty until a picture is chosen

  double SumR = 0, SumG = 0, SumB = 0, SumGray = 0;
  double AvgR = 0, AvgG = 0, AvgB = 0, AvgGray = 0;
  double ContourDensity = 0;
  double SurfaceFactorR = 0, SurfaceFactorG = 0, SurfaceFactorB = 0;
  /// The number in the name of the picture's last save: 0 when it is chosen, one more each
  /// time a save tries a name.
  int64_t SaveCount = 0;

  /// The source grids hold the chosen picture sampled at the pad's scale: the pad commands
  /// may run.
  bool SourceLoaded = false;
  /// A save at pad size since the pad was last cleared: the next drawing clears it first.
  bool PadSaved = false;
  /// The pad shows a saved full-size render and the grids hold its data.
  bool FullSizeSaved = false;
  /// A full-size render was saved for the chosen picture: another needs no new sampling.
  bool FullSizeDone = false;
  /// The paint grid holds a capture of the pad, which later blends reuse.
  bool CanvasCaptured = false;
};

struct WorkState : WorkScalars {
  WorkState() = default;
  WorkState(const WorkState&) = delete;
  WorkState& operator=(const WorkState&) = delete;

  /// Bytes of one cell of all the grids below together.
  static constexpr size_t kCellBytes = 3 * sizeof(int32_t) + 6 * sizeof(uint8_t) + sizeof(uint32_t);

  // Declared before the grids, which live in it.
  GridArena arena{3 * WorkGrid<int32_t>::kArenaBytes + 7 * WorkGrid<uint8_t>::kArenaBytes +
                  PaintGrid::kArenaBytes};
  // Source channels are whole numbers; a saturation change may push them past 255.
  WorkGrid<int32_t> SrcR{arena}, SrcG{arena}, SrcB{arena};
  WorkGrid<uint8_t> SrcGray{arena};   // floor((r + g + b) / 3) of the sampling, 0..255
  WorkGrid<uint8_t> LineMask{arena};  // 1 on a line pixel
  WorkGrid<uint8_t> LevelMap{arena};  // 255, 160, 80 or 0
  WorkGrid<uint8_t> LineR{arena}, LineG{arena}, LineB{arena};  // line colours, 0..255
  // Painted colours: stroke value + step, unrounded and uncapped.
  PaintGrid Paint{arena};
  PaintChannel PaintR{Paint, &PaintCell::r};
  PaintChannel PaintG{Paint, &PaintCell::g};
  PaintChannel PaintB{Paint, &PaintCell::b};

  /// Grows every grid to at least width x height cells, keeping their contents. With `pool`,
  /// the grids every render fills (the photo's channels, the paint) are first touched on all
  /// its threads.
  void GrowGrids(int width, int height, WorkerPool* pool = nullptr) {
    usedWidth_ = std::max(usedWidth_, width);
    usedHeight_ = std::max(usedHeight_, height);
    SrcR.Grow(width, height, pool);
    SrcG.Grow(width, height, pool);
    SrcB.Grow(width, height, pool);
    SrcGray.Grow(width, height);
    LineMask.Grow(width, height);
    LevelMap.Grow(width, height);
    LineR.Grow(width, height);
    LineG.Grow(width, height);
    LineB.Grow(width, height);
    Paint.Grow(width, height, pool);
  }

  /// Every grid back to 0 as at the start, grown blocks given back.
  void ResetGrids() {
    for (auto* g : {&SrcR, &SrcG, &SrcB}) g->Reset(usedWidth_, usedHeight_);
    for (auto* g : {&SrcGray, &LineMask, &LevelMap, &LineR, &LineG, &LineB}) {
      g->Reset(usedWidth_, usedHeight_);
    }
    Paint.Reset(usedWidth_, usedHeight_);
    usedWidth_ = usedHeight_ = 0;
  }
  /// Cells from (0, 0) that any grid may hold other than 0 in: the largest size the grids were
  /// grown for since the start or the last reset. Every pass writes within what it grew them for.
  int UsedWidth() const { return usedWidth_; }
  int UsedHeight() const { return usedHeight_; }
  /// After the grids were brought back to what they held at another used size.
  void SetUsed(int width, int height) {
    usedWidth_ = width;
    usedHeight_ = height;
  }

  SourceGrids Source() { return {SrcR, SrcG, SrcB, SrcGray}; }
  SourceView Source() const { return {SrcR, SrcG, SrcB, SrcGray}; }
  LineColourGrids LineColours() { return {LineR, LineG, LineB}; }

 private:
  int usedWidth_ = 0, usedHeight_ = 0;
};

}  // namespace nb
