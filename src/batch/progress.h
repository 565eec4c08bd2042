#pragma once
// The progress line on standard error and the messages printed beside it.
#include <atomic>
#include <cstdio>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <vector>

namespace nb::batch {

/// What one photo's worker publishes; the drawing thread reads it at any time.
struct ProgressSlot {
  std::string photo;
  const std::vector<std::string>* steps = nullptr;
  std::atomic<int> step{-1};           // running step; -1 while the photo is read
  std::atomic<bool> strokes{false};    // the step's progress is the strokes'
  std::atomic<double> rowsDone{0};     // of the pass over rows running, 0..1
  std::atomic<double> strokesDone{0};  // of the strokes, 0..1
  /// Called on the painting's thread each time the painting reports progress, when set; false
  /// asks it to stop.
  std::function<bool(const ProgressSlot&)> onMove;

  /// Percent of the photo's steps done.
  int Percent() const;
};

/// The last line of a run on a terminal: how many paintings were saved in which folder (shown
/// with control characters escaped) and how many of the photos failed.
std::string SummaryLine(size_t paintings, const std::string& folder, size_t failed, size_t photos);

class ProgressBoard {
 public:
  /// drawBar: draw the progress line (standard error is a terminal); quiet: print nothing.
  ProgressBoard(std::FILE* out, bool drawBar, bool quiet, size_t photoCount);
  ProgressBoard(const ProgressBoard&) = delete;
  ProgressBoard& operator=(const ProgressBoard&) = delete;

  /// A photo starts; its name is shown with control characters escaped.
  ProgressSlot* Begin(const std::string& photo, const std::vector<std::string>* steps);
  void End(ProgressSlot* slot);
  /// Prints a line as it is (the progress line is cleared first and drawn again later);
  /// with quiet, only when evenWhenQuiet.
  void Print(const std::string& line, bool evenWhenQuiet = false);
  /// Draws the progress line.
  void Draw();
  /// Clears the progress line for good and, where it was drawn, puts `summary` in its place.
  void Finish(const std::string& summary = "");

  /// The progress line for the photos running now, at most width columns.
  static std::string Line(size_t done, size_t total, const std::list<ProgressSlot>& running,
                          size_t width);

 private:
  void ClearLocked();

  std::FILE* out_;
  bool drawBar_, quiet_;
  size_t total_, done_ = 0;
  bool shown_ = false;
  std::mutex mu_;
  std::list<ProgressSlot> running_;  // a list: slots keep their address
};

}  // namespace nb::batch
