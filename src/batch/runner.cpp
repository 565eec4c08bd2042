#include "batch/runner.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>

#include "batch/progress.h"
#include "core/choose_picture.h"
#include "core/headless_services.h"
#include "core/shape.h"
#include "core/startup.h"
#include "io/bmp_writer.h"
#include "io/picture_file.h"
#include "io/png_writer.h"
#include "output/commands.h"
#include "output/full_size.h"
#include "output/save.h"
#include "settings/like.h"
#include "timelapse/frame_plan.h"
#include "timelapse/span.h"

namespace nb::batch {

namespace fs = std::filesystem;

namespace {

// The message of a time-lapse left out so that its painting could be made.
std::string UnrecordedMessage(const fs::path& saved, timelapse::Kind kind, const std::string& why) {
  return std::string(kNoMemory) + "\n" + timelapse::PathBeside(saved, kind).string() + "\n" + why;
}

// The time-lapse of each save: the pad from the choice or the last save to the save, its frames
// spread over the progress marks the span's commands are planned to make.
class Recording {
 public:
  explicit Recording(const Options& o) : options_(o) {}

  void BeginSpan(const Surface& pad, bool turned, const timelapse::WorkPlan& plan) {
    outOfMemory_ = false;
    mark_ = 0;
    redraws_ = plan.Redraws();
    plan_.emplace(options_.frames, plan.Marks());
    try {
      span_.emplace(*options_.timelapse, options_.fps,
                    timelapse::FrameView{pad.Displayed(), pad.Width(), pad.Height()},
                    plan.PadWidth(), plan.PadHeight(), turned);
    } catch (const std::bad_alloc&) {
      DropSpan();
    }
  }
  // Drops the span under way, if any, to free its memory; its painting is still saved.
  bool Drop() {
    if (!span_) return false;
    DropSpan();
    return true;
  }
  void Mark(const Surface& pad) {
    const int64_t mark = ++mark_;
    if (!span_ || timelapse::InRedraw(redraws_, mark)) return;
    try {
      for (int i = plan_->FramesAt(mark); i > 0; --i) span_->Add(pad);
    } catch (const std::bad_alloc&) {
      DropSpan();
    }
  }
  // Writes the span's time-lapse beside the painting saved at `saved`; false after showing why
  // it could not be written.
  bool EndSpan(Session& s, const fs::path& saved) {
    bool written = !outOfMemory_;
    try {
      if (span_) written = span_->End(s, saved);
    } catch (const std::bad_alloc&) {
      outOfMemory_ = true;
    }
    span_.reset();
    if (outOfMemory_) {
      s.Message(
          UnrecordedMessage(saved, *options_.timelapse, "time-lapse not recorded: out of memory"));
      return false;
    }
    return written;
  }

 private:
  const Options& options_;
  int64_t mark_ = 0;  // of the span
  std::vector<timelapse::Redraw> redraws_;
  std::optional<timelapse::FramePlan> plan_;
  std::optional<timelapse::Span> span_;
  bool outOfMemory_ = false;  // the span's recording was dropped; its painting goes on

  // The painting's memory comes first: its time-lapse gives way.
  void DropSpan() {
    span_.reset();
    outOfMemory_ = true;
  }
};

// The span from the session as it stands through the steps from `next` on, up to the first
// that saves a painting.
void PlanSpan(const Options& o, size_t next, timelapse::WorkPlan* plan) {
  for (size_t i = next; i < o.steps.size(); ++i) {
    const Step& step = o.steps[i];
    if (step.skipDraws > 0) continue;
    if (!step.command) {
      ApplySetting(plan->Panel(), step.setting);
      continue;
    }
    if (plan->Press(step.command->id)) return;
  }
}

// Headless services that also pass each message on and publish how far the photo is.
class BatchServices : public HeadlessServices {
 public:
  BatchServices(uint64_t seed, const std::function<void(const std::string&)>& onMessage,
                ProgressSlot* slot)
      : HeadlessServices(seed), onMessage_(onMessage), slot_(slot) {
    loader = LoadPictureFile;
  }
  void MessageBox(const std::string& text) override {
    HeadlessServices::MessageBox(text);
    if (onMessage_) onMessage_(text);
  }
  void OnMark(ProgressScale scale, int mark, int total) override {
    if (!slot_) return;
    const double done = total > 0 ? static_cast<double>(mark) / total : 1;
    (scale == ProgressScale::kStrokes ? slot_->strokesDone : slot_->rowsDone)
        .store(done, std::memory_order_relaxed);
  }
  void OnProgress() override {
    if (recording && session) recording->Mark(session->Picture4);
    // A caller that follows the painting (a library's callback) may stop it here.
    if (slot_ && slot_->onMove && !slot_->onMove(*slot_)) RequestStop();
  }
  // The progress board reads the marks alone; a recording takes frames of the pad.
  bool WatchesPainting() const override { return recording != nullptr; }
  void BeginStep(int index, bool strokes) {
    if (!slot_) return;
    slot_->rowsDone = 0;
    slot_->strokesDone = 0;
    slot_->strokes = strokes;
    slot_->step = index;
  }
  const Session* session = nullptr;
  Recording* recording = nullptr;

 private:
  const std::function<void(const std::string&)>& onMessage_;
  ProgressSlot* slot_;
};

// The path of a saved file as the user names it: "NB5a 1.BMP" rather than "./NB5a 1.BMP".
fs::path SavedPath(const Session& s, const fs::path& saved) {
  return s.saveFolder == "." ? saved.filename() : saved;
}

std::string Joined(const std::vector<std::string>& items, const char* separator) {
  std::string s;
  for (const std::string& i : items) s += (s.empty() ? "" : separator) + i;
  return s;
}

// The width full-size runs paint at: the one asked for, or the photo's own (as turned).
int RenderWidthFor(const Options& o, const Session& s) {
  if (!o.width) return s.renderWidth;
  if (*o.width == kPhotoWidth) return RenderWidthOf(s.Picture1.Width());
  return RenderWidthOf(std::stoi(*o.width));  // checked by CheckWidth
}

// The PNG writer, whose text entries describe the session at each save.
std::shared_ptr<const PictureWriter> PngWriterFor(const Session& s, const Options& o, uint64_t seed,
                                                  const std::vector<std::string>& steps) {
  return std::make_shared<io::PngWriter>([&s, &o, seed, &steps] {
    std::vector<std::string> settings;
    for (const Setting& set : o.settings) settings.push_back(set.Text());
    PaintingRecord record;
    record.steps = Joined(steps, ",");
    record.settings = Joined(settings, "\n");
    record.seed = seed;
    if (o.width && HasFullStep(o)) record.width = *o.width;
    record.upright = o.upright.value_or(false);
    record.photoShape = o.photoShape.value_or(false);
    record.padBrush = o.padBrush.value_or(false) && HasFullStep(o);
    return PaintingEntries(s, record);
  });
}

// Starts the time-lapse of the span from the pad as it stands through the steps from `next` on.
void BeginSpan(Session& s, BatchServices& svc, const Options& o, size_t next) {
  if (!svc.recording) return;
  timelapse::WorkPlan plan(s);
  PlanSpan(o, next, &plan);
  svc.recording->BeginSpan(s.Picture4, s.pictureTurned, plan);
}

void RunSteps(Session& s, BatchServices& svc, const Options& o, uint64_t seed,
              const std::vector<std::string>& stepTexts, PhotoReport* r) {
  if (o.format == Format::kPng) s.writer = PngWriterFor(s, o, seed, stepTexts);
  for (const Setting& set : o.settings) ApplySetting(s.panel, set);
  BeginSpan(s, svc, o, 0);
  for (size_t i = 0; i < o.steps.size(); ++i) {
    const Step& step = o.steps[i];
    svc.BeginStep(static_cast<int>(i), step.command && step.command->paintsStrokes);
    if (step.skipDraws > 0) {
      svc.SkipDraws(step.skipDraws);
      continue;
    }
    if (!step.command) {
      ApplySetting(s.panel, step.setting);
      continue;
    }
    Outcome outcome;
    // The grids grow before anything changes, so the session is as it was: a recording under
    // way gives its memory to the painting, which is tried once more. Otherwise the other
    // photos go on.
    for (bool retried = false;;) {
      try {
        outcome = RunCommand(s, *step.command);
        break;
      } catch (const std::bad_alloc&) {
        if (!retried && svc.recording && svc.recording->Drop()) {
          retried = true;
          continue;
        }
        svc.MessageBox(std::string(kNoMemory) + "\n" + s.st.FileName + "\n" + step.Text() +
                       ", width " + std::to_string(RenderWidthOf(s.renderWidth)));
        r->ok = false;
        return;
      }
    }
    if (!outcome.Ok()) r->ok = false;
    if (outcome.kind == Outcome::Kind::kStopped) return;
    if (outcome.saved.empty()) continue;
    if (step.command->id == CommandId::kFull) r->paintedWidth = RenderWidthOf(s.renderWidth);
    r->saved.push_back(SavedPath(s, outcome.saved.back()).string());
    if (svc.recording) {
      if (!svc.recording->EndSpan(s, r->saved.back())) r->ok = false;
      BeginSpan(s, svc, o, i + 1);
    }
  }
}

}  // namespace

bool HasFullStep(const Options& o) {
  for (const Step& step : o.steps) {
    if (step.command && step.command->id == CommandId::kFull) return true;
  }
  return false;
}

std::string SaveHead(const std::string& photo) {
  const std::string name = fs::path(photo).filename().string();
  return name.substr(0, name.find('.'));
}

namespace {

// One run of the photo, its saves going to saveFolder.
PhotoReport PaintOnce(const Options& o, uint64_t seed, const std::string& photo,
                      const fs::path& saveFolder,
                      const std::function<void(const std::string&)>& onMessage,
                      ProgressSlot* progress, Recording* recording, int threads,
                      const Delivery* delivery = nullptr) {
  const auto start = std::chrono::steady_clock::now();
  PhotoReport r;
  r.photo = photo;
  r.seed = seed;
  for (const Step& step : o.steps) r.steps.push_back(step.Text());
  BatchServices svc(seed, onMessage, progress);
  if (delivery && delivery->loader) svc.loader = delivery->loader;
  try {
    auto session = std::make_unique<Session>(svc);  // about 35 MB, freed when the photo is done
    Session& s = *session;
    svc.session = &s;
    s.SetThreads(threads);
    StartUp(s);
    s.saveFolder = saveFolder;
    if (delivery) s.saveSink = delivery->sink;
    if (o.timelapse) s.companions = {std::string(".") + timelapse::ExtensionOf(*o.timelapse)};
    s.upright = o.upright.value_or(false);
    s.photoShape = o.photoShape.value_or(false);
    s.brush = o.padBrush.value_or(false) ? Brush::kPad : Brush::kFine;
    r.padBrush = s.brush == Brush::kPad;
    const fs::path path(photo);
    const std::string folder = path.parent_path().empty() ? "." : path.parent_path().string();
    std::string partial;
    r.ok = ChoosePicture(s, folder, path.filename().string(), &partial);
    r.upright = s.pictureTurned;
    r.photoShape = s.photoShape;
    // The window shows no message for it; a portrait's own message already says it.
    const bool portrait = s.Picture1.Height() > s.Picture1.Width();
    if (r.ok && !s.photoShape && !portrait && Squeezed(s.Picture1.Width(), s.Picture1.Height())) {
      r.warnings.push_back(kSqueezed);
      if (onMessage) onMessage(kSqueezed);
    }
    svc.recording = recording;
    if (r.ok) {
      s.renderWidth = RenderWidthFor(o, s);
      RunSteps(s, svc, o, seed, r.steps, &r);
    }
    svc.recording = nullptr;
    if (!partial.empty()) r.ok = false;  // painted, but not the whole photo as asked
    DescribeSession(s, &r);
  } catch (const std::bad_alloc&) {
    r.ok = false;
    svc.MessageBox(std::string(kNoMemory) + "\n" + photo);
  } catch (const std::exception& e) {
    r.ok = false;
    svc.MessageBox(e.what());
  }
  r.messages = svc.messages;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return r;
}

}  // namespace

PhotoReport PaintDelivered(const Options& o, uint64_t seed, const std::string& photo,
                           const Delivery& delivery,
                           const std::function<void(const std::string&)>& onMessage,
                           ProgressSlot* progress, int threads) {
  return PaintOnce(o, seed, photo, ".", onMessage, progress, nullptr, threads, &delivery);
}

RenderPlan RenderPlanOf(const Options& o) {
  RenderPlan plan;
  plan.photoShape = o.photoShape.value_or(false);
  plan.upright = o.upright.value_or(false);
  plan.timelapse = o.timelapse;
  plan.frames = o.frames;
  if (!HasFullStep(o)) return plan;
  plan.photoWidth = o.width == kPhotoWidth;
  plan.width =
      !o.width || plan.photoWidth ? kFullSizeWidth : std::stoi(*o.width);  // checked by CheckWidth
  return plan;
}

PhotoReport RefusedPhoto(const Options& o, uint64_t seed, const std::string& photo,
                         const std::string& message,
                         const std::function<void(const std::string&)>& onMessage) {
  PhotoReport r;
  r.photo = photo;
  r.seed = seed;
  for (const Step& step : o.steps) r.steps.push_back(step.Text());
  r.messages.push_back(message);
  if (onMessage) onMessage(message);
  return r;
}

fs::path SaveFolderOf(const Options& o, const std::string& subfolder) {
  if (subfolder.empty()) return o.outputDir;
  // "2024/NB5a 1.BMP" rather than "./2024/NB5a 1.BMP" in the report.
  return o.outputDir == "." ? fs::path(subfolder) : fs::path(o.outputDir) / subfolder;
}

PhotoReport PaintPhoto(const Options& o, uint64_t seed, const std::string& photo,
                       const std::function<void(const std::string&)>& onMessage,
                       ProgressSlot* progress, const std::string& unrecorded, int threads,
                       const std::string& subfolder) {
  const fs::path folder = SaveFolderOf(o, subfolder);
  if (o.timelapse && !unrecorded.empty()) {
    PhotoReport r = PaintOnce(o, seed, photo, folder, onMessage, progress, nullptr, threads);
    // The paintings are saved as promised; only their time-lapses are missing.
    for (const std::string& saved : r.saved) {
      const std::string message = UnrecordedMessage(saved, *o.timelapse, unrecorded);
      r.messages.push_back(message);
      if (onMessage) onMessage(message);
      r.ok = false;
    }
    return r;
  }
  if (!o.timelapse) return PaintOnce(o, seed, photo, folder, onMessage, progress, nullptr, threads);
  Recording recording(o);
  return PaintOnce(o, seed, photo, folder, onMessage, progress, &recording, threads);
}

}  // namespace nb::batch
