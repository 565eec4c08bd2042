// The window's cost: a command run through the window (pad and progress repainted while it
// runs) against the same command headless, and how often the pad repaints meanwhile.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "adjust/saturation.h"
#include "core/choose_picture.h"
#include "core/headless_services.h"
#include "core/startup.h"
#include "io/picture_file.h"
#include "line/line_drawing.h"
#include "output/full_size.h"
#include "surface/surface_painting.h"
#include "ui/form1.h"
#include "ui/qt_services.h"

namespace nb {
namespace {

std::filesystem::path Photo() {
  const char* env = std::getenv("NB_PHOTOS");
  return std::filesystem::path(env ? env : NB_SOURCE_DIR "/../shared/photos") / "dogs_tree.jpg";
}

// One QApplication for the whole process, made at the first call and never deleted; it uses the
// offscreen platform unless QT_QPA_PLATFORM is already set, so it runs without a display. argc and
// argv are static because QApplication keeps referring to them for as long as it lives.
QApplication& App() {
  static QApplication* app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "nb_bench";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  return *app;
}

class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    // Counts only paint events and returns false, so every event still reaches the widget and the
    // window behaves as it would unwatched.
    paints += e->type() == QEvent::Paint;
    return false;
  }
};

struct Window {
  ui::QtServices services;
  // The session is built from the services, so the services must be declared first; members are
  // constructed in declaration order.
  Session session{services};
  std::unique_ptr<ui::Form1> form;
  PaintCounter counter;
  std::filesystem::path out = std::filesystem::temp_directory_path() / "nubaros-window-bench";

  Window() {
    App();
    services.SetMessageSink([](const std::string&) {});
    form = std::make_unique<ui::Form1>(session, services);
    form->RunStartUp();
    form->show();
    std::filesystem::create_directories(out);
    session.saveFolder = out;
    form->OpenPhoto(QString::fromStdString(Photo().string()));
    // The counter is installed after the photo is opened, so the repaints that opening causes are
    // not counted.
    form->findChild<QWidget*>("Picture4")->installEventFilter(&counter);
    // Flushes the events still pending from the opening, so they do not fall into the first timed
    // iteration.
    QCoreApplication::processEvents();
  }
  ~Window() { std::filesystem::remove_all(out); }
  // The button is found by its object name; a name with no such button gives a null pointer here.
  void Click(const char* name) { form->findChild<QPushButton*>(name)->click(); }
};

void WindowCommand(benchmark::State& state, const char* button, bool needsLines) {
  if (!std::filesystem::exists(Photo())) {
    state.SkipWithError("photo missing");
    return;
  }
  Window w;
  double seconds = 0;
  int paints = 0;
  for (auto _ : state) {
    // The line drawing is redone before the command when the command needs it, and since this
    // click comes before the start time is read, it stays out of the time reported.
    if (needsLines) w.Click("Command2");
    const int before = w.counter.paints;
    const auto start = std::chrono::steady_clock::now();
    w.Click(button);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Only the repaints during the command's own click are counted, as the difference from the
    // count before it.
    paints += w.counter.paints - before;
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  // Repaints per second over the summed timed seconds, for example 120 repaints over 2 s gives 60.
  state.counters["pad_repaints_per_s"] = paints / seconds;
}

void HeadlessCommand(benchmark::State& state, Outcome (*command)(Session&), bool needsLines) {
  HeadlessServices services;
  services.loader = LoadPictureFile;
  Session s(services);
  StartUp(s);
  s.saveFolder = std::filesystem::temp_directory_path() / "nubaros-window-bench-h";
  std::filesystem::create_directories(s.saveFolder);
  ChoosePicture(s, Photo().parent_path().string(), Photo().filename().string());
  for (auto _ : state) {
    if (needsLines) Command2Click(s);
    const auto start = std::chrono::steady_clock::now();
    command(s);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::filesystem::remove_all(s.saveFolder);
}

// Each command is measured headless and then through the window with the same setup; UseManualTime
// makes the reported time the one given to SetIterationTime, which leaves out the untimed Command2
// click.
BENCHMARK_CAPTURE(HeadlessCommand, Command3, Command3Click, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WindowCommand, Command3, "Command3", true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// The steps whose undo points cost the largest share: the line drawing (the photo sampled
// already) and the saturation. The window's time includes the point.
BENCHMARK_CAPTURE(HeadlessCommand, Command2, Command2Click, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WindowCommand, Command2, "Command2", false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HeadlessCommand, Command8, Command8Click, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WindowCommand, Command8, "Command8", true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HeadlessCommand, Command9, Command9Click, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WindowCommand, Command9, "Command9", true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nb
