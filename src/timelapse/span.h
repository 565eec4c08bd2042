#pragma once
// The time-lapse of one span of work, from where the pad stood at its start (a photo's choice,
// a save) to the painting saved at its end, written beside that painting.
#include <filesystem>
#include <memory>

#include "timelapse/recorder.h"

namespace nb {
class Session;
}

namespace nb::timelapse {

/// Where the time-lapse of the painting saved at `saved` goes: the same name with the kind's
/// extension.
std::filesystem::path PathBeside(const std::filesystem::path& saved, Kind kind);

class Span {
 public:
  /// Starts with `first`, in frames width x height: the size of the painting it is to end on
  /// (others are scaled to it).
  /// A span of a photo painted turned (`turned`) is recorded turned back, as it is saved.
  Span(Kind kind, int fps, FrameView first, int width, int height, bool turned = false);

  /// Adds what the pad shows now.
  void Add(const Surface& pad) { recorder_.Add(pad); }
  void Add(FrameView frame) { recorder_.Add(frame); }
  int Width() const { return width_; }
  int Height() const { return height_; }

  /// Ends on the pad's persistent image, the painting saved at `saved`, and writes the
  /// time-lapse beside it as a new file, whole or not at all. When it cannot, shows
  /// 「保存できません」 with the file and the reason and returns false. Adds nothing after.
  bool End(Session& s, const std::filesystem::path& saved);

 private:
  Kind kind_;
  int width_, height_;
  Recorder recorder_;
};

}  // namespace nb::timelapse
