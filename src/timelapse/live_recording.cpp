#include "timelapse/live_recording.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "core/grid.h"
#include "core/session.h"

namespace nb::timelapse {

struct LiveRecording::Frame {
  PackedRows rows;
  int width, height;
};

namespace {
// The marks of a span of 線描, 面描 and 512x384 保存 on a pad of `rows` rows: seven passes over
// the rows (sampling, contours and lines; base fill and lines; capture and re-plot) and the
// thousand ticks of the strokes. A full-size render on its larger pad has about as many.
int64_t SpanMarks(int rows) { return 7 * int64_t{rows} + 1000; }

// Frames of spans no larger than the work grids' start size (every pad) are kept for an undo;
// a render's span ends with its own save, inside one step, so none of its frames is needed.
bool Keeps(int width, int height) {
  return int64_t{width} * height <= int64_t{WorkGrid<uint8_t>::kWidth} * WorkGrid<uint8_t>::kHeight;
}

uint64_t NextId() {
  static std::atomic<uint64_t> last{0};
  return ++last;
}
}  // namespace

LiveRecording::LiveRecording(Kind kind, int fps, int frames)
    : kind_(kind), fps_(fps), frames_(frames), id_(NextId()) {}

void LiveRecording::Begin(const Surface& pad, bool turned) {
  turned_ = turned;
  const uint32_t* shown = pad.Displayed();
  first_ = std::make_shared<const std::vector<uint32_t>>(
      shown, shown + static_cast<size_t>(pad.Width()) * pad.Height());
  firstWidth_ = pad.Width();
  firstHeight_ = pad.Height();
  Restart(pad.Width(), pad.Height());
}

void LiveRecording::Restart(int width, int height) {
  span_.emplace(kind_, fps_, FrameView{first_->data(), firstWidth_, firstHeight_}, width, height,
                turned_);
  // The first frame and the last are the span's own.
  left_ = std::max(0, frames_ - 2);
  stride_ = std::max<int64_t>(1, SpanMarks(height) / std::max(1, left_));
  marks_ = 0;
  keeping_ = Keeps(width, height);
  kept_.clear();
  fed_ = 0;
}

void LiveRecording::Feed(size_t most) {
  std::vector<uint32_t> pixels;
  for (; fed_ < kept_.size() && most > 0; ++fed_, --most) {
    const Frame& f = *kept_[fed_];
    pixels.resize(static_cast<size_t>(f.width) * f.height);
    PackedRows::Reader rows(f.rows);
    for (int y = 0; y < f.height; ++y) {
      std::memcpy(pixels.data() + static_cast<size_t>(y) * f.width, rows.Next(), f.rows.RowBytes());
    }
    span_->Add(FrameView{pixels.data(), f.width, f.height});
  }
}

void LiveRecording::Mark(const Surface& pad) {
  if (!span_) return;
  if (pad.Width() != span_->Width() || pad.Height() != span_->Height()) {
    Restart(pad.Width(), pad.Height());
  }
  if (left_ == 0 || ++marks_ < stride_) return;
  marks_ = 0;
  --left_;
  // Frames an undo left to encode again go first, two at a mark, so that the command is not
  // held up by all of them at once.
  Feed(2);
  if (keeping_) {
    auto frame = std::make_shared<Frame>(Frame{
        PackedRows(sizeof(uint32_t) * pad.Width(), pad.Height(), true), pad.Width(), pad.Height()});
    const uint32_t* shown = pad.Displayed();
    for (int y = 0; y < pad.Height(); ++y) {
      std::memcpy(frame->rows.NextRow(), shown + static_cast<size_t>(y) * pad.Width(),
                  frame->rows.RowBytes());
    }
    frame->rows.End();
    kept_.push_back(std::move(frame));
    if (fed_ + 1 < kept_.size()) return;  // encoded in its turn
    ++fed_;
  }
  span_->Add(pad);
}

bool LiveRecording::Save(Session& s, const std::filesystem::path& saved) {
  if (!span_) return true;
  const Surface& painting = s.Picture4;
  if (painting.Width() != span_->Width() || painting.Height() != span_->Height()) {
    Restart(painting.Width(), painting.Height());
  }
  Feed(kept_.size());
  const bool written = span_->End(s, saved);
  Begin(painting, s.pictureTurned);
  return written;
}

LiveRecording::Kept LiveRecording::Keep() const {
  Kept k;
  k.recording = id_;
  k.whole = keeping_;
  k.first = first_;
  k.firstWidth = firstWidth_;
  k.firstHeight = firstHeight_;
  k.turned = turned_;
  k.hasSpan = span_.has_value();
  if (span_) {
    k.spanWidth = span_->Width();
    k.spanHeight = span_->Height();
  }
  k.frames = kept_;
  k.stride = stride_;
  k.marks = marks_;
  k.left = left_;
  return k;
}

void LiveRecording::Bring(const Kept& kept, const Surface& pad, bool turned) {
  if (kept.recording != id_ || !kept.whole || !kept.hasSpan) {
    Begin(pad, turned);
    return;
  }
  // The encoder goes on where it has had only frames that the span kept still holds.
  const bool sameStart = span_ && first_ == kept.first && turned_ == kept.turned &&
                         span_->Width() == kept.spanWidth && span_->Height() == kept.spanHeight;
  bool goesOn = sameStart && fed_ <= kept.frames.size();
  for (size_t i = 0; goesOn && i < fed_; ++i) goesOn = kept_[i] == kept.frames[i];
  first_ = kept.first;
  firstWidth_ = kept.firstWidth;
  firstHeight_ = kept.firstHeight;
  turned_ = kept.turned;
  if (!goesOn) {
    span_.emplace(kind_, fps_, FrameView{first_->data(), firstWidth_, firstHeight_}, kept.spanWidth,
                  kept.spanHeight, turned_);
    fed_ = 0;
  }
  keeping_ = true;
  kept_ = kept.frames;
  stride_ = kept.stride;
  marks_ = kept.marks;
  left_ = kept.left;
}

}  // namespace nb::timelapse
