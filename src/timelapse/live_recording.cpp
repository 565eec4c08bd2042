#include "timelapse/live_recording.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "core/grid.h"
#include "core/session.h"
#include "output/commands.h"

namespace nb::timelapse {

struct LiveRecording::Frame {
  PackedRows rows;
  int width, height;
};

namespace {
// Frames of spans no larger than the work grids' start size (every pad) are kept for a new plan
// and an undo; a render's span ends with its own save, inside one step, so none is needed.
bool Keeps(int width, int height) {
  return int64_t{width} * height <= int64_t{WorkGrid<uint8_t>::kWidth} * WorkGrid<uint8_t>::kHeight;
}

uint64_t NextId() {
  static std::atomic<uint64_t> last{0};
  return ++last;
}

std::shared_ptr<const LiveRecording::Frame> Packed(const Surface& pad) {
  auto frame = std::make_shared<LiveRecording::Frame>(LiveRecording::Frame{
      PackedRows(sizeof(uint32_t) * pad.Width(), pad.Height(), true), pad.Width(), pad.Height()});
  const uint32_t* shown = pad.Displayed();
  for (int y = 0; y < pad.Height(); ++y) {
    std::memcpy(frame->rows.NextRow(), shown + static_cast<size_t>(y) * pad.Width(),
                frame->rows.RowBytes());
  }
  frame->rows.End();
  return frame;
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
  marks_ = 0;
  plan_.reset();
  redraws_.clear();
  taken_.clear();
  chosen_.clear();
  allTaken_ = true;
  sized_ = false;
  Restart(pad.Width(), pad.Height());
}

void LiveRecording::Restart(int width, int height) {
  span_.emplace(kind_, fps_, FrameView{first_->data(), firstWidth_, firstHeight_}, width, height,
                turned_);
  keeping_ = Keeps(width, height);
  fed_ = 0;
}

void LiveRecording::Resize(int width, int height) {
  if (!span_ || (span_->Width() == width && span_->Height() == height)) return;
  // Frames handed on as they came are gone: the span starts over from its first.
  if (!allTaken_) {
    taken_.clear();
    chosen_.clear();
    allTaken_ = true;
  }
  Restart(width, height);
}

void LiveRecording::Replan(int64_t planned) {
  plan_.emplace(frames_, planned);
  if (!allTaken_) return;
  // Each frame the plan puts at a mark so far is the last one taken by then.
  std::vector<std::shared_ptr<const Frame>> chosen;
  size_t at = 0;
  for (int64_t mark = 1; mark <= marks_; ++mark) {
    const int n = InRedraw(redraws_, mark) ? 0 : plan_->FramesAt(mark);
    if (n == 0) continue;
    while (at < taken_.size() && taken_[at].mark <= mark) ++at;
    if (at == 0) continue;
    chosen.insert(chosen.end(), n, taken_[at - 1].frame);
  }
  // The encoder goes on where it has had only frames still chosen.
  bool goesOn = fed_ <= chosen.size();
  for (size_t i = 0; goesOn && i < fed_; ++i) goesOn = chosen_[i] == chosen[i];
  chosen_ = std::move(chosen);
  if (!goesOn) Restart(span_->Width(), span_->Height());
}

void LiveRecording::Plan(const Session& s, CommandId command) {
  if (!span_) return;
  WorkPlan plan(s);
  // A command that saves ends the span; any other is followed by a save of the pad.
  if (!plan.Press(command)) plan.Press(CommandId::kSave);
  redraws_.erase(std::remove_if(redraws_.begin(), redraws_.end(),
                                [this](const Redraw& r) { return r.first > marks_; }),
                 redraws_.end());
  for (Redraw r : plan.Redraws()) redraws_.push_back({r.first + marks_, r.last + marks_});
  Resize(plan.PadWidth(), plan.PadHeight());
  sized_ = true;
  Replan(marks_ + plan.Marks());
}

void LiveRecording::Feed(size_t most) {
  std::vector<uint32_t> pixels;
  for (; fed_ < chosen_.size() && most > 0; ++fed_, --most) {
    const Frame& f = *chosen_[fed_];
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
  // A planned command's frames are scaled to the painting it is to end on, the pad at any size
  // on the way.
  if (!sized_) Resize(pad.Width(), pad.Height());
  ++marks_;
  // Work the plan did not know: it stretches by half again, as long as frames were kept.
  if (!plan_ || marks_ > plan_->Marks()) {
    if (!allTaken_) return;
    int64_t planned = plan_ ? plan_->Marks() : 0;
    while (planned < marks_) planned = std::max<int64_t>(frames_, planned + planned / 2);
    Replan(planned);
  }
  const int n = InRedraw(redraws_, marks_) ? 0 : plan_->FramesAt(marks_);
  // Frames a new plan or an undo left to encode go first, two at a mark, so that the command
  // is not held up by all of them at once.
  Feed(2);
  if (n == 0) return;
  if (!keeping_) {
    Feed(chosen_.size());
    for (int i = 0; i < n; ++i) span_->Add(pad);
    allTaken_ = false;
    return;
  }
  std::shared_ptr<const Frame> frame = Packed(pad);
  taken_.push_back({marks_, frame});
  chosen_.insert(chosen_.end(), n, frame);
  Feed(n);
}

bool LiveRecording::Save(Session& s, const std::filesystem::path& saved) {
  if (!span_) return true;
  const Surface& painting = s.Picture4;
  Resize(painting.Width(), painting.Height());
  Feed(chosen_.size());
  const bool written = span_->End(s, saved);
  Begin(painting, s.pictureTurned);
  return written;
}

LiveRecording::Kept LiveRecording::Keep() const {
  Kept k;
  k.recording = id_;
  k.whole = allTaken_;
  k.first = first_;
  k.firstWidth = firstWidth_;
  k.firstHeight = firstHeight_;
  k.turned = turned_;
  k.hasSpan = span_.has_value();
  if (span_) {
    k.spanWidth = span_->Width();
    k.spanHeight = span_->Height();
  }
  k.taken = taken_;
  k.chosen = chosen_;
  k.redraws = redraws_;
  k.marks = marks_;
  k.planned = plan_ ? plan_->Marks() : -1;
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
  bool goesOn = sameStart && allTaken_ && fed_ <= kept.chosen.size();
  for (size_t i = 0; goesOn && i < fed_; ++i) goesOn = chosen_[i] == kept.chosen[i];
  first_ = kept.first;
  firstWidth_ = kept.firstWidth;
  firstHeight_ = kept.firstHeight;
  turned_ = kept.turned;
  if (!goesOn) {
    span_.emplace(kind_, fps_, FrameView{first_->data(), firstWidth_, firstHeight_}, kept.spanWidth,
                  kept.spanHeight, turned_);
    fed_ = 0;
  }
  keeping_ = Keeps(kept.spanWidth, kept.spanHeight);
  allTaken_ = true;
  taken_ = kept.taken;
  chosen_ = kept.chosen;
  redraws_ = kept.redraws;
  marks_ = kept.marks;
  if (kept.planned < 0) {
    plan_.reset();
  } else {
    plan_.emplace(frames_, kept.planned);
  }
}

}  // namespace nb::timelapse
