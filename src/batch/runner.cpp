#include "batch/runner.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>

#include "adjust/blend.h"
#include "adjust/saturation.h"
#include "auto/auto_painting.h"
#include "batch/png_file.h"
#include "batch/progress.h"
#include "core/choose_picture.h"
#include "core/headless_services.h"
#include "core/startup.h"
#include "io/picture_file.h"
#include "line/line_drawing.h"
#include "output/full_size.h"
#include "output/save.h"
#include "surface/surface_painting.h"

namespace nb::batch {

namespace fs = std::filesystem;

namespace {

// Headless services that also pass each message on and publish the progress sliders.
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
  void Progress() override {
    if (!slot_ || !session) return;
    const int strokes = session->panel.HScroll4.Value();
    strokesMoved_ = strokesMoved_ || strokes != strokesAtStart_;
    slot_->rows.store(session->panel.HScroll2.Value(), std::memory_order_relaxed);
    slot_->strokeProgress.store(strokesMoved_ ? strokes : 0, std::memory_order_relaxed);
  }
  void BeginStep(int index, bool strokes) {
    if (!slot_) return;
    // A step that paints leaves the stroke slider full; the next one may not reset it at once.
    strokesAtStart_ = session ? session->panel.HScroll4.Value() : 0;
    strokesMoved_ = false;
    slot_->rows = 0;
    slot_->strokeProgress = 0;
    slot_->strokes = strokes;
    slot_->step = index;
  }
  const Session* session = nullptr;

 private:
  const std::function<void(const std::string&)>& onMessage_;
  ProgressSlot* slot_;
  int strokesAtStart_ = 0;
  bool strokesMoved_ = false;
};

// The path of a saved file as the user names it: "NB5a 1.BMP" rather than "./NB5a 1.BMP".
fs::path SavedPath(const Session& s, const std::string& name) {
  return s.saveFolder == "." ? fs::path(name) : s.saveFolder / name;
}

bool Taken(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));  // a dangling link still holds the name
}

std::string Joined(const std::vector<std::string>& items, const char* separator) {
  std::string s;
  for (const std::string& i : items) s += (s.empty() ? "" : separator) + i;
  return s;
}

// The saved BMP again as PNG. The counter skips names whose PNG is already there, as the save
// skips names whose BMP is.
bool SaveAsPng(Session& s, const char* prefix, const Options& o, uint64_t seed,
               const std::vector<std::string>& steps, const fs::path& bmp, fs::path* png) {
  auto pngName = [&s, prefix](double count) {
    const std::string name = SaveName(prefix, s.st.FileName, count);
    return SavedPath(s, name.substr(0, name.size() - 4) + ".png");  // without ".BMP"
  };
  while (Taken(pngName(s.st.SaveCount))) s.st.SaveCount = s.st.SaveCount + 1;
  *png = pngName(s.st.SaveCount);

  std::vector<std::string> settings;
  for (const Setting& set : o.settings) settings.push_back(set.Text());
  PhotoReport controls;
  DescribeSession(s, &controls);
  const TextEntries text{{"Software", std::string("nubaros ") + Version()},
                         {"Source", s.st.FileName},
                         {"Steps", Joined(steps, ",")},
                         {"Settings", Joined(settings, "\n")},
                         {"Seed", std::to_string(seed)},
                         {"Controls", ControlsJson(controls.controls)}};
  std::string reason;
  if (ConvertBmpToPng(bmp, *png, text, &reason)) return true;
  s.Message(std::string(kCannotSave) + "\n" + png->string() + "\n" + reason);
  return false;
}

void RunSteps(Session& s, BatchServices& svc, const Options& o, uint64_t seed,
              const std::vector<std::string>& stepTexts, PhotoReport* r) {
  for (const Setting& set : o.settings) ApplySetting(s.panel, set);
  for (size_t i = 0; i < o.steps.size(); ++i) {
    const Step& step = o.steps[i];
    svc.BeginStep(static_cast<int>(i), step.kind == StepKind::kSurface ||
                                           step.kind == StepKind::kAuto ||
                                           step.kind == StepKind::kFull);
    if (step.kind == StepKind::kSet) {
      ApplySetting(s.panel, step.setting);
      continue;
    }
    const size_t messages = svc.messages.size();
    const double count = s.st.SaveCount;
    PressButton(s, step.kind);
    // The commands show a message only when a check refused them or a file could not be saved.
    if (svc.messages.size() != messages) r->ok = false;
    if (s.st.SaveCount == count) continue;  // nothing written
    const char* prefix = step.kind == StepKind::kFull ? "NB1" : "NB5";
    fs::path saved = SavedPath(s, SaveName(prefix, s.st.FileName, s.st.SaveCount));
    if (o.format == Format::kPng) {
      fs::path png;
      if (SaveAsPng(s, prefix, o, seed, stepTexts, saved, &png)) {
        saved = png;
      } else {
        r->ok = false;  // the BMP stays
      }
    }
    r->saved.push_back(saved.string());
  }
}

}  // namespace

void PressButton(Session& s, StepKind kind) {
  switch (kind) {
    case StepKind::kLine:
      Command2Click(s);
      break;
    case StepKind::kSurface:
      Command3Click(s);
      break;
    case StepKind::kAuto:
      Command4Click(s);
      break;
    case StepKind::kSaturation:
      Command8Click(s);
      break;
    case StepKind::kBlend:
      Command5Click(s);
      break;
    case StepKind::kSave:
      Command6Click(s);
      break;
    case StepKind::kFull:
      Command9Click(s);
      break;
    case StepKind::kSet:
      break;
  }
}

std::string SaveHead(const std::string& photo) {
  const std::string name = fs::path(photo).filename().string();
  return name.substr(0, name.find('.'));
}

PhotoReport PaintPhoto(const Options& o, uint64_t seed, const std::string& photo,
                       const std::function<void(const std::string&)>& onMessage,
                       ProgressSlot* progress) {
  const auto start = std::chrono::steady_clock::now();
  PhotoReport r;
  r.photo = photo;
  r.seed = seed;
  for (const Step& step : o.steps) r.steps.push_back(step.Text());
  BatchServices svc(seed, onMessage, progress);
  try {
    auto session = std::make_unique<Session>(svc);  // about 35 MB, freed when the photo is done
    Session& s = *session;
    svc.session = &s;
    StartUp(s);
    s.saveFolder = o.outputDir;
    const fs::path path(photo);
    const std::string folder = path.parent_path().empty() ? "." : path.parent_path().string();
    std::string partial;
    r.ok = ChoosePicture(s, folder, path.filename().string(), &partial);
    if (r.ok) RunSteps(s, svc, o, seed, r.steps, &r);
    if (!partial.empty()) r.ok = false;  // painted, but not the whole photo as asked
    DescribeSession(s, &r);
  } catch (const std::exception& e) {
    r.ok = false;
    svc.MessageBox(e.what());
  }
  r.messages = svc.messages;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return r;
}

}  // namespace nb::batch
