#include "timelapse/live_recording.h"

#include <algorithm>

#include "core/session.h"

namespace nb::timelapse {

namespace {
// The marks of a span of 線描, 面描 and 512x384 保存 on a pad of `rows` rows: seven passes over
// the rows (sampling, contours and lines; base fill and lines; capture and re-plot) and the
// thousand ticks of the strokes. A full-size render on its larger pad has about as many.
int64_t SpanMarks(int rows) { return 7 * int64_t{rows} + 1000; }
}  // namespace

LiveRecording::LiveRecording(Kind kind, int fps, int frames)
    : kind_(kind), fps_(fps), frames_(frames) {}

void LiveRecording::Begin(const Surface& pad, bool turned) {
  turned_ = turned;
  const uint32_t* shown = pad.Displayed();
  first_.assign(shown, shown + static_cast<size_t>(pad.Width()) * pad.Height());
  firstWidth_ = pad.Width();
  firstHeight_ = pad.Height();
  Restart(pad.Width(), pad.Height());
}

void LiveRecording::Restart(int width, int height) {
  span_.emplace(kind_, fps_, FrameView{first_.data(), firstWidth_, firstHeight_}, width, height,
                turned_);
  // The first frame and the last are the span's own.
  left_ = std::max(0, frames_ - 2);
  stride_ = std::max<int64_t>(1, SpanMarks(height) / std::max(1, left_));
  marks_ = 0;
}

void LiveRecording::Mark(const Surface& pad) {
  if (!span_) return;
  if (pad.Width() != span_->Width() || pad.Height() != span_->Height()) {
    Restart(pad.Width(), pad.Height());
  }
  if (left_ == 0 || ++marks_ < stride_) return;
  marks_ = 0;
  --left_;
  span_->Add(pad);
}

bool LiveRecording::Save(Session& s, const std::filesystem::path& saved) {
  if (!span_) return true;
  const Surface& painting = s.Picture4;
  if (painting.Width() != span_->Width() || painting.Height() != span_->Height()) {
    Restart(painting.Width(), painting.Height());
  }
  const bool written = span_->End(s, saved);
  Begin(painting, s.pictureTurned);
  return written;
}

}  // namespace nb::timelapse
