#pragma once
// The time-lapse of a painting watched in the window: frames taken at the progress marks of the
// commands (each row of a pass, each tick of the strokes), spread evenly over a span's work as
// the commands plan it and bounded in number, written beside each saved painting.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "core/packed_rows.h"
#include "timelapse/frame_plan.h"
#include "timelapse/span.h"

namespace nb::timelapse {

class LiveRecording {
 public:
  /// At most `frames` frames a span (its first and last among them), `fps` a second.
  LiveRecording(Kind kind, int fps, int frames);

  /// Starts a span at what the pad shows now, dropping the one under way.
  void Begin(const Surface& pad, bool turned = false);
  /// A command is about to run in the session: the span's frames are planned again over the
  /// marks so far, the command's and, unless it saves, those of a 512x384 save after it, as
  /// the batch mode plans the same steps. The span takes the size of the painting it is then
  /// to end on; the frames taken so far that the new plan keeps are scaled to it.
  void Plan(const Session& s, CommandId command);
  /// A progress mark of a command that draws (a row or a tick of the strokes): a frame where
  /// the plan puts one, none while the pad is only redrawn. Marks beyond the plan (no command
  /// planned, or work it did not know) stretch it. Without a command planned, a pad of another
  /// size than the span's takes the span to that size.
  void Mark(const Surface& pad);
  /// Ends the span on the painting saved at `saved`, writes its time-lapse beside it (false
  /// after showing why it could not be written) and starts the next span at the pad.
  bool Save(Session& s, const std::filesystem::path& saved);

  struct Frame;
  /// A frame taken and the mark it was taken at.
  struct Taken {
    int64_t mark;
    std::shared_ptr<const Frame> frame;
  };
  /// The span as it stands, for an undo: its frames are shared, not copied.
  struct Kept {
    uint64_t recording = 0;  // which recording kept it; 0: none
    bool whole = false;      // the frames are all there
    std::shared_ptr<const std::vector<uint32_t>> first;
    int firstWidth = 0, firstHeight = 0;
    bool turned = false;
    bool hasSpan = false;
    int spanWidth = 0, spanHeight = 0;
    std::vector<Taken> taken;
    std::vector<std::shared_ptr<const Frame>> chosen;
    std::vector<Redraw> redraws;
    int64_t marks = 0, planned = 0;
  };
  Kept Keep() const;
  /// The span as kept, so that a time-lapse saved later shows only the frames of the steps
  /// that stand; a span kept by another recording, or without its frames, starts over at the
  /// pad instead.
  void Bring(const Kept& kept, const Surface& pad, bool turned);

 private:
  void Restart(int width, int height);
  // The span at that size, the frames chosen so far kept.
  void Resize(int width, int height);
  // Plans `planned` marks: the frames taken so far are chosen again, where they are kept.
  void Replan(int64_t planned);
  // Hands the encoder up to `most` frames chosen that it has not had yet.
  void Feed(size_t most);

  Kind kind_;
  int fps_, frames_;
  uint64_t id_;  // this recording, among those of the process
  std::shared_ptr<const std::vector<uint32_t>> first_;  // the span's first frame, for a restart
  int firstWidth_ = 0, firstHeight_ = 0;
  bool turned_ = false;  // the photo is painted turned
  std::optional<Span> span_;
  std::optional<FramePlan> plan_;
  std::vector<Redraw> redraws_;  // of the plan
  int64_t marks_ = 0;            // of the span so far
  // Frames of a span at the pad's size are kept, compressed, with their marks, so that a new
  // plan can choose among them; `chosen_` are the time-lapse's frames after its first, of which
  // the encoder has had the first `fed_`. A larger span hands its frames on as they come.
  bool keeping_ = false;
  bool allTaken_ = true;  // every frame of the span so far is among those kept
  bool sized_ = false;    // a command's plan gave the span the size it is to end at
  std::vector<Taken> taken_;
  std::vector<std::shared_ptr<const Frame>> chosen_;
  size_t fed_ = 0;
};

}  // namespace nb::timelapse
