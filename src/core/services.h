#pragma once
// What the platform gives the commands. The window implements it with Qt; the batch mode and
// the tests headless.
#include <atomic>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "core/progress.h"
#include "core/stopped.h"
#include "core/surface.h"

namespace nb {

/// What a picture's colours were: the description its file carries ("sRGB" for none) and
/// whether its pixels were converted to sRGB.
struct PictureColour {
  std::string profile = "sRGB";
  bool converted = false;
};

/// A decoded picture, or why it could not be read.
struct LoadResult {
  bool ok = false;
  Picture picture;
  std::string error;    // a short reason, when !ok
  std::string partial;  // when ok: why only part of the picture could be read ("" when whole)
  PictureColour colour;
  std::vector<std::string> warnings;  // read, but with something the user should know
};

class Services {
 public:
  virtual ~Services() = default;
  /// A modal message with one OK button.
  virtual void MessageBox(const std::string& text) = 0;
  virtual void Beep() = 0;
  /// A fresh seed for Randomize (the clock, or a seeded sequence for reproducible runs).
  virtual uint64_t RandomSeed() = 0;
  /// Reads a JPG, BMP or PNG file, its colours converted on up to `threads` threads.
  virtual LoadResult LoadPicture(const std::string& path, int threads) = 0;
  /// Whether OnProgress() looks at the pad or the grids (a repaint, a time-lapse frame): then a
  /// painter has painted exactly the strokes up to each mark when it reports it. Without, it
  /// may report a run of marks at once, in order, and save waiting at each.
  virtual bool WatchesPainting() const { return true; }
  /// Called after each row or batch of strokes. Throws Stopped once a stop was requested,
  /// before and after letting the platform show the progress (a window may take the stop
  /// request while it repaints).
  void Progress() {
    ThrowIfStopped();
    OnProgress();
    ThrowIfStopped();
  }

  /// A long operation reached a new mark of its scale, about to be shown: where a caller that
  /// follows it (the batch mode's progress line, a library's callback) hears how far it is.
  /// A stop asked for here (RequestStop) is taken at once.
  virtual void OnMark(ProgressScale /*scale*/, int /*mark*/, int /*total*/) {}

  /// Asks the running command to stop at its next progress point. From any thread.
  void RequestStop() { stop_.store(true, std::memory_order_relaxed); }
  /// Forgets a stop request, once the command it was meant for has ended.
  void ClearStop() { stop_.store(false, std::memory_order_relaxed); }
  bool StopRequested() const { return stop_.load(std::memory_order_relaxed); }

 protected:
  /// A progress slider moved; a window may repaint here. Must be cheap.
  virtual void OnProgress() {}

 private:
  void ThrowIfStopped() const {
    if (StopRequested()) throw Stopped{};
  }
  std::atomic<bool> stop_{false};
};

}  // namespace nb
