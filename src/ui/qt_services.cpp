#include "ui/qt_services.h"

#include <QApplication>
#include <QMessageBox>
#include <random>

#include "io/picture_file.h"
#include "ui/layout.h"

namespace nb::ui {

void QtServices::MessageBox(const std::string& text) {
  // The window shows where the handler stands while the box waits.
  if (repaint_) repaint_();
  if (sink_) {
    sink_(text);
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(kForm1Caption),
                  QString::fromStdString(text), QMessageBox::Ok, window_);
  box.exec();
}

void QtServices::Beep() { QApplication::beep(); }

uint64_t QtServices::RandomSeed() {
  std::random_device device;
  const uint64_t entropy = (static_cast<uint64_t>(device()) << 32) ^ device();
  const auto ticks =
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return entropy ^ (ticks * 0x9E3779B97F4A7C15ull);
}

LoadResult QtServices::LoadPicture(const std::string& path) { return LoadPictureFile(path); }

void QtServices::Progress() {
  using namespace std::chrono_literals;
  const auto now = std::chrono::steady_clock::now();
  if (now - lastRepaint_ < 30ms) return;
  if (repaint_) repaint_();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  // Counted from the end, so a slow repaint still leaves the command most of the time.
  lastRepaint_ = std::chrono::steady_clock::now();
}

}  // namespace nb::ui
