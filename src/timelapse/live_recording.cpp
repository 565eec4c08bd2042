#include "timelapse/live_recording.h"

#include "core/session.h"

namespace nb::timelapse {

LiveRecording::LiveRecording(Kind kind, int fps, int frames)
    : kind_(kind), fps_(fps), frames_(frames), thinner_(frames) {}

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
  thinner_ = RepaintThinner(frames_);
}

void LiveRecording::Repaint(const Surface& pad) {
  if (!span_) return;
  if (pad.Width() != span_->Width() || pad.Height() != span_->Height()) {
    Restart(pad.Width(), pad.Height());
  }
  if (thinner_.Take()) span_->Add(pad);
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
