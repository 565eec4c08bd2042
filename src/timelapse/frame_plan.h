#pragma once
// Where a time-lapse's frames fall: the progress marks the commands will make, known from their
// work before they run (the rows of each pass, the strokes, the progress sliders' positions),
// and frames spread evenly over them. The window and the batch mode plan their frames alike.
#include <cstdint>
#include <memory>
#include <vector>

namespace nb {
class ControlPanel;
class Session;
enum class CommandId;
}  // namespace nb

namespace nb::timelapse {

/// Which progress marks of a piece of work of `marks` marks become frames, so that `frames`
/// frames (the first before the work, the last after it) spread evenly over it.
class FramePlan {
 public:
  FramePlan(int frames, int64_t marks);
  /// How many frames to take at the mark that ends with `mark` marks done (1 to marks): 0, or
  /// more than one where the work has fewer marks than frames.
  int FramesAt(int64_t mark) const;
  int64_t Marks() const { return marks_; }

 private:
  int frames_;
  int64_t marks_;
};

/// Marks first..last (counted from 1) during which a command only shows again what the pad
/// showed before them: the capture of the pad and its re-plot. A frame there would show the pad
/// wiped or half drawn, so none is taken.
struct Redraw {
  int64_t first = 0, last = 0;
  bool operator==(const Redraw&) const = default;
};

/// The marks of a run of commands from a session as it stands, without painting: what each
/// command reads is followed on a copy of the controls, as the command would change them.
class WorkPlan {
 public:
  explicit WorkPlan(const Session& s);
  ~WorkPlan();
  WorkPlan(const WorkPlan&) = delete;
  WorkPlan& operator=(const WorkPlan&) = delete;

  /// The copy of the controls, where settings given between commands go.
  ControlPanel& Panel() { return *panel_; }
  /// Plans pressing the command after those planned so far; whether it saves a painting.
  bool Press(CommandId id);
  /// The marks planned so far.
  int64_t Marks() const { return marks_; }
  /// Their marks that only redraw the pad, in order.
  const std::vector<Redraw>& Redraws() const { return redraws_; }
  /// The pad's size after the commands planned so far: the size of a painting they save.
  int PadWidth() const { return padWidth_; }
  int PadHeight() const { return padHeight_; }

 private:
  void RestartProgress();
  // A pass over rows first..last that moves the rows' progress against `divisor`, or (0) only
  // lets the window repaint after each row.
  void Rows(int first, int last, double divisor);
  void Strokes(int n);
  // The marks of `plan` (a member function) counted as a redraw.
  template <class F>
  void Redrawing(F plan);
  void SizePad(double width, double height);

  bool Line();
  bool Surface();
  bool Auto();
  bool Saturation();
  bool Blend();
  bool Save();
  bool Full();
  void Capture(int lastY, double divisor);

  std::unique_ptr<ControlPanel> panel_;
  double aspect_;
  int renderWidth_;
  bool padBrush_;
  bool sourceLoaded_, fullSizeDone_, canvasCaptured_;
  int rowsMark_, rowsTotal_, strokesMark_, strokesTotal_;
  int padWidth_, padHeight_;
  int64_t marks_ = 0;
  std::vector<Redraw> redraws_;
};

/// Whether mark `mark` falls in one of the redraws (in order).
bool InRedraw(const std::vector<Redraw>& redraws, int64_t mark);

}  // namespace nb::timelapse
