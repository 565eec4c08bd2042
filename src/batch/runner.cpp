#include "batch/runner.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>

#include "batch/progress.h"
#include "core/choose_picture.h"
#include "core/headless_services.h"
#include "core/startup.h"
#include "io/picture_file.h"
#include "io/png_writer.h"
#include "output/bmp_writer.h"
#include "output/commands.h"
#include "output/save.h"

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

std::string Joined(const std::vector<std::string>& items, const char* separator) {
  std::string s;
  for (const std::string& i : items) s += (s.empty() ? "" : separator) + i;
  return s;
}

// The PNG writer, whose text entries describe the session at each save.
std::shared_ptr<const PictureWriter> PngWriterFor(const Session& s, const Options& o, uint64_t seed,
                                                  const std::vector<std::string>& steps) {
  return std::make_shared<io::PngWriter>([&s, &o, seed, &steps] {
    std::vector<std::string> settings;
    for (const Setting& set : o.settings) settings.push_back(set.Text());
    PhotoReport controls;
    DescribeSession(s, &controls);
    return io::PngText{{"Software", std::string("nubaros ") + Version()},
                       {"Source", s.st.FileName},
                       {"Steps", Joined(steps, ",")},
                       {"Settings", Joined(settings, "\n")},
                       {"Seed", std::to_string(seed)},
                       {"Controls", ControlsJson(controls.controls)}};
  });
}

void RunSteps(Session& s, BatchServices& svc, const Options& o, uint64_t seed,
              const std::vector<std::string>& stepTexts, PhotoReport* r) {
  if (o.format == Format::kPng) s.writer = PngWriterFor(s, o, seed, stepTexts);
  const std::string& extension = (s.writer ? *s.writer : BmpFormat()).Extension();
  for (const Setting& set : o.settings) ApplySetting(s.panel, set);
  for (size_t i = 0; i < o.steps.size(); ++i) {
    const Step& step = o.steps[i];
    svc.BeginStep(static_cast<int>(i), step.command && step.command->paintsStrokes);
    if (!step.command) {
      ApplySetting(s.panel, step.setting);
      continue;
    }
    const size_t messages = svc.messages.size();
    const double count = s.st.SaveCount;
    step.command->click(s);
    // The commands show a message only when a check refused them or a file could not be saved.
    if (svc.messages.size() != messages) r->ok = false;
    if (s.st.SaveCount == count) continue;  // nothing written
    const char* prefix = step.command->id == CommandId::kFull ? "NB1" : "NB5";
    r->saved.push_back(
        SavedPath(s, SaveName(prefix, s.st.FileName, s.st.SaveCount, extension)).string());
  }
}

}  // namespace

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
