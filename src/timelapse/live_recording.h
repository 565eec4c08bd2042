#pragma once
// The time-lapse of a painting watched in the window: frames taken at the progress marks of the
// commands (each row of a pass, each tick of the strokes), spread evenly over a span's work and
// bounded in number, written beside each saved painting.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "core/packed_rows.h"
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

  struct Frame;
  /// The span as it stands, for an undo: its frames are shared, not copied.
  struct Kept {
    uint64_t recording = 0;  // which recording kept it; 0: none
    bool whole = false;      // the frames are all there (a pad-size span)
    std::shared_ptr<const std::vector<uint32_t>> first;
    int firstWidth = 0, firstHeight = 0;
    bool turned = false;
    bool hasSpan = false;
    int spanWidth = 0, spanHeight = 0;
    std::vector<std::shared_ptr<const Frame>> frames;
    int64_t stride = 1, marks = 0;
    int left = 0;
  };
  Kept Keep() const;
  /// The span as kept, so that a time-lapse saved later shows only the frames of the steps
  /// that stand; a span kept by another recording, or without its frames, starts over at the
  /// pad instead.
  void Bring(const Kept& kept, const Surface& pad, bool turned);

 private:
  void Restart(int width, int height);
  // Hands the encoder up to `most` frames of the span it has not had yet.
  void Feed(size_t most);

  Kind kind_;
  int fps_, frames_;
  uint64_t id_;  // this recording, among those of the process
  std::shared_ptr<const std::vector<uint32_t>> first_;  // the span's first frame, for a restart
  int firstWidth_ = 0, firstHeight_ = 0;
  bool turned_ = false;  // the photo is painted turned
  std::optional<Span> span_;
  int64_t stride_ = 1, marks_ = 0;  // marks a frame, and since the last one
  int left_ = 0;                    // frames the span may still take before its last
  // The span's frames after its first, compressed, while they are few enough to keep (a span
  // at the pad's size); the encoder has had the first `fed_`.
  bool keeping_ = false;
  std::vector<std::shared_ptr<const Frame>> kept_;
  size_t fed_ = 0;
};

}  // namespace nb::timelapse
