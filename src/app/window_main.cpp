// nubaros-window: the window, started by nubaros.
#include <xcb/xcb.h>

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/program_usage.h"
#include "core/cores.h"
#include "core/session.h"
#include "core/start_thread.h"
#include "ui/drawing_threads.h"
#include "ui/form1.h"
#include "ui/main_window.h"
#include "ui/qt_services.h"
#include "ui/window_arguments.h"

#ifndef NB_VERSION
#define NB_VERSION "0.1.0"
#endif

namespace {

const char* Env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

constexpr char kHeadless[] = "use 'nubaros paint' for the headless mode";

// Whether Qt will take the X11 platform: chosen by name, or the default outside a Wayland
// session. Elsewhere (offscreen, wayland, ...) the platform reports its own failure.
bool PlatformIsXcb() {
  if (const char* platform = Env("QT_QPA_PLATFORM")) return std::strncmp(platform, "xcb", 3) == 0;
  if (const char* session = Env("XDG_SESSION_TYPE")) {
    if (std::strcmp(session, "wayland") == 0 && Env("WAYLAND_DISPLAY")) return false;
  }
  return true;
}

using XConnection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

// Checked before Qt starts: Qt aborts on a display it cannot open, with nothing a user can act
// on. Returns the line to print, or an empty string when the window can start. The check's
// connection is handed to `held`, to be closed only once Qt has its own: a server that resets
// when its last client leaves (Xvfb's default) would otherwise be resetting as Qt connects.
std::string DisplayProblem(XConnection& held) {
  if (!Env("DISPLAY") && !Env("WAYLAND_DISPLAY") && !Env("QT_QPA_PLATFORM")) {
    return "nubaros: no display (set DISPLAY, or " + std::string(kHeadless) + ")\n";
  }
  if (!PlatformIsXcb()) return {};
  const char* display = Env("DISPLAY");
  XConnection probe(xcb_connect(display, nullptr), &xcb_disconnect);
  if (xcb_connection_has_error(probe.get()) == 0) {
    held = std::move(probe);
    return {};
  }
  return "nubaros: cannot open the display " + std::string(display ? display : "(unset)") +
         " (check DISPLAY, or " + kHeadless + ")\n";
}

// The threads Qt starts of its own and waits for: on X11 (and Wayland) an event reader and the
// D-Bus connection of accessibility; none offscreen.
int QtOwnThreads() {
  const char* platform = Env("QT_QPA_PLATFORM");
  if (platform &&
      (std::strncmp(platform, "offscreen", 9) == 0 || std::strncmp(platform, "minimal", 7) == 0)) {
    return 0;
  }
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Help and version need no display.
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(nb::kProgramUsage, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("nubaros %s\n", NB_VERSION);
    return 0;
  }
  // Before the display: a mistyped option is said as such wherever the window is started.
  if (const std::string problem =
          nb::ui::WindowArgumentProblem(std::vector<std::string>(argv + 1, argv + argc));
      !problem.empty()) {
    std::fprintf(stderr, "nubaros: %s\n%s", problem.c_str(), nb::kProgramUsage);
    return 2;
  }
  XConnection displayCheck(nullptr, &xcb_disconnect);
  if (const std::string problem = DisplayProblem(displayCheck); !problem.empty()) {
    std::fputs(problem.c_str(), stderr);
    return 1;
  }

  // Qt's threads are made sure of before it starts: a thread it is refused is never noticed, and
  // the window would hang. Its own, then as many to draw on as it would start, at least one.
  const int own = QtOwnThreads();
  const int given = nb::ThreadsGiven(own + std::max(QThread::idealThreadCount(), 1));
  if (given < own + 1) {
    std::fprintf(stderr,
                 "nubaros: the window needs %d threads and the system gives %d (see ulimit -u); "
                 "'nubaros paint' paints on one\n",
                 own + 2, given + 1);
    return 1;
  }

  QApplication app(argc, argv);
  displayCheck.reset();  // Qt is connected now
  if (!nb::ui::KeepDrawingThreads(given - own)) {
    // A refused thread holds the pool: leaving normally would wait for it without end.
    std::fputs("nubaros: the system refused the threads Qt draws on (see ulimit -u)\n", stderr);
    std::_Exit(1);
  }
  // One style everywhere: the layout's fixed sizes were checked against it.
  QApplication::setStyle("Fusion");
  // Qt has taken its own options out; what is left is ours.
  const QStringList args = QCoreApplication::arguments();
  if (args.size() > 2 || (args.size() == 2 && args[1].startsWith('-'))) {
    std::fprintf(stderr, "nubaros: unexpected argument '%s'\n%s",
                 args[args.size() > 2 ? 2 : 1].toLocal8Bit().constData(), nb::kProgramUsage);
    return 2;
  }

  nb::ui::QtServices services;
  nb::Session session(services);
  nb::ui::MainWindow window(session, services);
  window.form().RunStartUp();
  window.show();
  // One painting at a time: every core it may use, on the threads left once Qt's have started.
  session.SetThreads(nb::UsableCores());
  if (args.size() == 2) {
    // After the window is up, so a message box has its window behind it. The argument's bytes
    // name the file, whatever their encoding.
    QTimer::singleShot(0, &window, [&window, photo = QByteArray(argv[argc - 1])] {
      window.form().OpenPhotoFile(photo);
    });
  }
  return app.exec();
}
