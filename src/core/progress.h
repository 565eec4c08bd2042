#pragma once
// How far a long operation is, for whoever watches it: the window's progress sliders, the batch
// mode's progress line, a library's callback.
#include "core/numeric.h"

namespace nb {

/// What a long operation counts: the rows of a pass over the picture, or the strokes painted.
enum class ProgressScale { kRows, kStrokes };

/// A long operation's progress on a scale of whole marks from 0 to Total(). The operation moves
/// to positions on the scale, in order; a position shows the whole mark it rounds to (half to
/// even, inside the scale), and whoever watches hears of each mark that differs from the one
/// shown. Watching is where an operation stops: Show throws Stopped when a stop was asked for,
/// and the operation leaves with no work half done.
class Progress {
 public:
  virtual ~Progress() = default;
  ProgressScale Scale() const { return scale_; }
  /// The scale's last mark.
  virtual int Total() const = 0;
  /// The mark a position shows.
  int MarkOf(double position) const { return static_cast<int>(ToWhole(position, 0, Total())); }
  /// The mark shown now.
  virtual int Mark() const = 0;
  /// Moves to a position; whoever watches hears of it when its mark is new.
  void MoveTo(double position) {
    const int mark = MarkOf(position);
    if (mark != Mark()) Show(mark);
  }
  /// Whether whoever watches looks at the painting at each mark (a repaint, a time-lapse
  /// frame): then an operation has done exactly the work up to each mark when it shows it.
  /// Without, it may show a run of marks at once, in order, after their work.
  virtual bool WatchesPainting() const { return true; }

 protected:
  explicit Progress(ProgressScale scale) : scale_(scale) {}
  /// Shows a new mark; may throw Stopped.
  virtual void Show(int mark) = 0;

 private:
  ProgressScale scale_;
};

}  // namespace nb
