#pragma once
// One user's session with the main window: the work state, the control panel, the source view
// Picture1 and the sketch pad Picture4, and the platform services. Every command is a plain
// function of a Session&.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/area.h"
#include "core/control_panel.h"
#include "core/numeric.h"
#include "core/outcome.h"
#include "core/paint_settings.h"
#include "core/random.h"
#include "core/row_progress.h"
#include "core/services.h"
#include "core/shape.h"
#include "core/surface.h"
#include "core/work_state.h"
#include "core/worker_pool.h"

namespace nb {

class PictureWriter;    // io/picture_writer.h
class SourceRowKeeper;  // core/undo_point.h
struct PixelRows;       // io/picture_writer.h

inline constexpr uint32_t kWhite = 0xFFFFFF;
inline constexpr char kChoosePicture[] = "画像を選定して下さい";
inline constexpr char kLoadWithLines[] = "線描で画像を読み込んで下さい";
inline constexpr char kPortrait[] = "縦長の写真ですが　よろしいですか";
inline constexpr char kCannotRead[] = "画像を読み込めません";
inline constexpr char kCannotSave[] = "保存できません";

/// A progress slider of the panel as the progress of the session's long operations: each new
/// mark is told to the services, then moves the slider, whose Change lets the platform show it.
class SliderProgress final : public Progress {
 public:
  SliderProgress(ProgressScale scale, Slider& slider, Services& services)
      : Progress(scale), slider_(slider), services_(services) {}
  int Total() const override { return slider_.Max(); }
  int Mark() const override { return slider_.Value(); }
  bool WatchesPainting() const override { return services_.WatchesPainting(); }

 private:
  void Show(int mark) override {
    services_.OnMark(Scale(), mark, Total());
    slider_.SetValue(mark);
  }
  Slider& slider_;
  Services& services_;
};

class Session {
 public:
  explicit Session(Services& services);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  WorkState& st;  // refers to *state_, kept on the heap (about 35 MB of grids)
  ControlPanel panel;
  Surface Picture1;  // the source view: holds the chosen picture, never on screen
  Surface Picture4;  // the sketch pad
  Services& svc;
  /// Folder that the file list shows; a chosen file is read from here.
  std::string pictureFolder = ".";
  /// What the chosen picture's colours were (its colour profile, converted or not).
  PictureColour pictureColour;
  /// The process's current folder for saves (the batch mode points it at its output folder).
  std::filesystem::path saveFolder = ".";
  /// The format of the saves; none: BMP, as the window saves (the batch mode may choose PNG).
  std::shared_ptr<const PictureWriter> writer;
  /// When set, saves hand their pixels here, as they would be written, instead of writing a
  /// file (a painting in another program's memory); they take their numbers as if written.
  std::function<void(const PixelRows&)> saveSink;
  /// Extensions (".webp") of files written beside each save under its name: a save takes a
  /// number whose names are all free, so that a painting and its time-lapse share it.
  std::vector<std::string> companions;
  /// False: saves take their numbers but write nothing (a run that only counts what the
  /// commands do).
  bool writesFiles = true;
  /// Where the running step's undo point takes the photo's rows as a pass changes them; none
  /// when it kept them before the step.
  SourceRowKeeper* keepSource = nullptr;

  /// Empties the pad's persistent image and screen; drawing then goes to the screen only.
  void ClearSketchPad();
  /// Turns the pad's persistence on; later plots go into the image that a save writes.
  void PersistSketchPad();
  /// Sizes the pad for painting at pad size: kPadWidth x Aspect x kPadHeightFactor, scrollable
  /// over its height.
  void SizeSketchPad();
  /// SizeSketchPad's first half: the size alone, the scroll bars as they were.
  void ResizeSketchPad();
  /// The area the commands at pad size paint.
  Area PadArea() const { return AreaOf(Aspect(), kPadLastColumn); }
  /// Their progress over rows.
  RowProgress PadRows() { return Rows(kPadWidth); }
  /// With photoShape, lets VScroll2 reach the pad's rows below the viewport.
  void ShowPadRows();
  /// The progress of passes over rows (HScroll2) and of strokes painted (HScroll4).
  Progress& RowsDone() { return rowsDone_; }
  Progress& StrokesDone() { return strokesDone_; }
  /// A command starts: both progress scales back at 0, the rows' first.
  void RestartProgress() {
    rowsDone_.MoveTo(0);
    strokesDone_.MoveTo(0);
  }
  /// Moves the rows' progress after a row: row x its maximum / (Aspect x width).
  void ShowRowProgress(double row, double width);
  /// Lets a window show the pad while a pass without progress slider runs.
  void Tick() { svc.Progress(); }
  /// A pass's progress: the calculation slider with this divisor, or repaints only when the
  /// divisor is 0.
  /// Passes whose rows are independent share them out among the painting's threads where
  /// nothing looks at the pad row by row.
  RowProgress Rows(double divisor) {
    const RowProgress p = divisor > 0 ? RowProgress::Counting(rowsDone_, svc, Aspect(), divisor)
                                      : RowProgress::Ticks(svc);
    return p.Sharing(svc.WatchesPainting() ? nullptr : Workers());
  }

  void Randomize() { rng_.Seed(svc.RandomSeed()); }
  double Rnd() { return rng_.Next(); }
  Random& Rng() { return rng_; }

  /// Shows a message.
  void Message(const std::string& text) { svc.MessageBox(text); }
  /// Shows why a check refused the command, and says so.
  Outcome Refuse(const std::string& text) {
    Message(text);
    return Outcome::Refused(text);
  }
  /// Shows why the command failed (a file it could not write), and says so.
  Outcome Fail(const std::string& text) {
    Message(text);
    return Outcome::Failed(text);
  }
  void Beep() { svc.Beep(); }

  /// The first checks of a command: a chosen picture and, when needed, a sampled one. The
  /// refusal of the first that fails, its message shown; none when the command may run.
  std::optional<Outcome> NoPicture();
  std::optional<Outcome> NoSource();

  /// True while the pad holds something drawn since the choice or the last save that wrote it.
  bool PaintingUnsaved() const { return st.Aspect && Picture4.Version() != keptVersion_; }
  /// The pad as it is now is kept: just chosen, or written by a save.
  void KeepSketchPad() { keptVersion_ = Picture4.Version(); }
  /// The pad as it is now is not kept (an undo brought back a painting that was not saved).
  void ForgetSketchPad() { keptVersion_ = kNeverKept; }

  /// Aspect as a number (0 while empty).
  double Aspect() const { return st.Aspect.value_or(0); }

  /// Paint portrait photos turned a quarter clockwise, along the pad's long side.
  bool upright = false;
  /// Paint the photo at its own shape instead of squeezing it into 4:3.
  bool photoShape = false;
  /// The chosen photo was turned (upright on and the photo taller than wide); saves turn the
  /// painting back.
  bool pictureTurned = false;

  /// Painted width of the full-size render, 512..8192; 1024 unless the user chose another.
  int renderWidth = kFullSizeWidth;
  /// How the full-size render grows from the pad.
  Brush brush = Brush::kFine;

  bool formAutoRedraw = true;  // the window's own persistence, switched by the pad sequences

  /// Paints on `threads` threads from now on (1: on the calling thread alone).
  void SetThreads(int threads);
  int Threads() const { return workers_ ? workers_->Threads() : 1; }
  /// The threads to paint on, when there is more than one.
  WorkerPool* Workers() { return workers_.get(); }

 private:
  static constexpr uint64_t kNeverKept = ~uint64_t{0};
  std::unique_ptr<WorkState> state_;
  uint64_t keptVersion_ = 0;
  Random rng_;
  std::unique_ptr<WorkerPool> workers_;
  SliderProgress rowsDone_{ProgressScale::kRows, panel.HScroll2, svc};
  SliderProgress strokesDone_{ProgressScale::kStrokes, panel.HScroll4, svc};
};

}  // namespace nb
