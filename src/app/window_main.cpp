// nubaros-window: the window, started by nubaros.
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/session.h"
#include "ui/form1.h"
#include "ui/qt_services.h"

namespace {

bool IsSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

// Checked before Qt starts, which would abort without a useful word.
bool HasDisplay() {
  return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM");
}

constexpr char kUsage[] =
    "usage: nubaros [PHOTO]        open the window, optionally with a photo chosen\n"
    "       nubaros paint ...      paint photos without a window (nubaros paint --help)\n";

}  // namespace

int main(int argc, char** argv) {
  if (!HasDisplay()) {
    std::fputs("nubaros: no display (set DISPLAY, or use 'nubaros paint' for the headless mode)\n",
               stderr);
    return 1;
  }

  QApplication app(argc, argv);
  // One style everywhere: the layout's fixed sizes were checked against it.
  QApplication::setStyle("Fusion");
  // Qt has taken its own options out; what is left is ours.
  const QStringList args = QCoreApplication::arguments();
  if (args.size() > 2 || (args.size() == 2 && args[1].startsWith('-'))) {
    const bool help = args.size() == 2 && (args[1] == "--help" || args[1] == "-h");
    std::fputs(kUsage, help ? stdout : stderr);
    return help ? 0 : 2;
  }

  nb::ui::QtServices services;
  nb::Session session(services);
  nb::ui::Form1 form(session, services);
  form.RunStartUp();
  form.show();
  if (args.size() == 2) {
    // After the window is up, so a message box has its window behind it.
    QTimer::singleShot(0, &form, [&form, photo = args[1]] { form.OpenPhoto(photo); });
  }
  return app.exec();
}
