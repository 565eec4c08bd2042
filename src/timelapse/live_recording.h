#pragma once
// The time-lapse of a painting watched in the window: frames taken at the progress marks of the
// commands (each row of a pass, each tick of the strokes), spread evenly over a span's work and
// bounded in number, written beside each saved painting.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "timelapse/span.h"

namespace nb::timelapse {

class LiveRecording {
 public:
  /// At most `frames` frames a span (its first and last among them), `fps` a second.
  LiveRecording(Kind kind, int fps, int frames);

  /// Starts a span at what the pad shows now, dropping the one under way.
  void Begin(const Surface& pad, bool turned = false);
  /// A progress mark of a command that draws (a row or a tick of the strokes). Every so many
  /// marks become a frame: as many as a line drawing, a surface painting and a save of a pad
  /// of this height have marks, shared out among the frames. Once the span has its frames it
  /// takes no more. A pad of another size (a full-size render, or the pad again after one)
  /// starts the span over at that size from its first frame: the frames in between belong to
  /// a painting the new one replaces.
  void Mark(const Surface& pad);
  /// Ends the span on the painting saved at `saved`, writes its time-lapse beside it (false
  /// after showing why it could not be written) and starts the next span at the pad.
  bool Save(Session& s, const std::filesystem::path& saved);

 private:
  void Restart(int width, int height);

  Kind kind_;
  int fps_, frames_;
  std::vector<uint32_t> first_;  // the span's first frame, kept for a restart
  int firstWidth_ = 0, firstHeight_ = 0;
  bool turned_ = false;  // the photo is painted turned
  std::optional<Span> span_;
  int64_t stride_ = 1, marks_ = 0;  // marks a frame, and since the last one
  int left_ = 0;                    // frames the span may still take before its last
};

}  // namespace nb::timelapse
