#include "ui/qt_services.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <algorithm>
#include <random>

#include "core/headless_services.h"
#include "io/picture_file.h"
#include "ui/layout.h"

namespace nb::ui {

namespace {
// Room for a title bar's close, maximise and minimise buttons and its margins.
constexpr int kTitleBarButtons = 120;
}  // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(const std::string& text, QWidget* parent) {
  const QString title = QString::fromUtf8(kForm1Caption);
  // Every message of the commands is a refusal, a failure or the portrait warning.
  auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, title,
                                           QString::fromStdString(text), QMessageBox::Ok, parent);
  // A box sized to its text alone cuts the caption in the title bar: the title, the window
  // manager's buttons and some air must fit across.
  const QFontMetrics titleFont(QApplication::font("QMdiSubWindowTitleBar"));
  const int titleWidth =
      std::max(titleFont.horizontalAdvance(title), box->fontMetrics().horizontalAdvance(title));
  if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
    grid->addItem(
        new QSpacerItem(titleWidth + kTitleBarButtons, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
        grid->rowCount(), 0, 1, grid->columnCount());
  }
  return box;
}

void QtServices::MessageBox(const std::string& text) {
  // The window shows where the handler stands while the box waits.
  if (repaint_) repaint_();
  if (sink_) {
    sink_(text);
    return;
  }
  const std::unique_ptr<QMessageBox> box = MakeMessageBox(text, window_);
  // The command is still running, but the box wants an answer: an ordinary pointer over it.
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  box->exec();
  QApplication::restoreOverrideCursor();
}

void QtServices::Beep() { QApplication::beep(); }

uint64_t QtServices::RandomSeed() {
  if (baseSeed_ == 0 && draws_ == 0) NewBaseSeed();
  return DerivedSeed(baseSeed_, ++draws_);
}

uint64_t QtServices::NewBaseSeed() {
  std::random_device device;
  const uint64_t entropy = (static_cast<uint64_t>(device()) << 32) ^ device();
  const auto ticks =
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  // Every JSON reader gets a seed below 2^53 back exactly.
  baseSeed_ = (entropy ^ (ticks * 0x9E3779B97F4A7C15ull)) & ((uint64_t{1} << 53) - 1);
  draws_ = 0;
  return baseSeed_;
}

LoadResult QtServices::LoadPicture(const std::string& path, int threads) {
  return LoadPictureFile(path, threads);
}

void QtServices::OnProgress() {
  if (mark_) mark_();
  using namespace std::chrono_literals;
  const auto now = std::chrono::steady_clock::now();
  if (now - lastRepaint_ < 30ms) return;
  if (repaint_) repaint_();
  QCoreApplication::processEvents();
  // Counted from the end, so a slow repaint still leaves the command most of the time.
  lastRepaint_ = std::chrono::steady_clock::now();
}

}  // namespace nb::ui
