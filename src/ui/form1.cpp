#include "ui/form1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>

#include "core/choose_picture.h"
#include "core/session.h"
#include "core/startup.h"
#include "ui/folder_lists.h"
#include "ui/fonts.h"
#include "ui/form2.h"
#include "ui/layout.h"
#include "ui/qt_services.h"
#include "ui/surface_views.h"

namespace nb::ui {

namespace {

QString LocalFileOf(const QMimeData* mime) {
  if (!mime || !mime->hasUrls() || mime->urls().isEmpty()) return {};
  const QUrl url = mime->urls().front();
  return url.isLocalFile() ? url.toLocalFile() : QString();
}

bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

}  // namespace

Form1::Form1(Session& session, QtServices& services, QWidget* parent)
    : QWidget(parent), session_(session), services_(services) {
  setObjectName("Form1");
  setWindowTitle(QString::fromUtf8(kForm1Caption));
  setFont(WindowFont());
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setAutoFillBackground(true);
  const QRect frame = kForm1.Pixels();
  setFixedSize(frame.size());
  move(frame.topLeft());
  setAcceptDrops(true);

  BuildControls();
  Bind();
  dir1_->SetPath(QDir::currentPath());

  services_.SetWindow(this);
  services_.SetRepaint([this] { ShowProgress(); });
  qApp->installEventFilter(this);
}

Form1::~Form1() {
  // The session may outlive the window.
  session_.panel.observers[observerIndex_] = [](const void*) {};
  services_.SetRepaint({});
  services_.SetWindow(nullptr);
  delete form2_.data();
}

void Form1::RunStartUp() {
  StartUp(session_);
  SyncAll();
}

void Form1::OpenPhoto(const QString& path) {
  const QFileInfo info(path);
  if (info.isDir()) {
    dir1_->SetPath(path);
    return;
  }
  const QString folder = info.absolutePath();
  if (dir1_->SetPath(folder)) {
    file1_->Refresh();
    file1_->Select(info.fileName());
  }
  ChooseFile(folder, info.fileName());
}

void Form1::Run(const std::function<void()>& handler) {
  if (busy_) return;
  busy_ = true;
  handler();
  SyncAll();
  // Input that queued up while the handler ran arrives now, and the filter drops it.
  QCoreApplication::processEvents();
  busy_ = false;
}

void Form1::ChooseFile(const QString& folder, const QString& name) {
  Run([&] { ChoosePicture(session_, folder.toStdString(), name.toStdString()); });
}

void Form1::ShowManual() {
  if (!form2_) form2_ = new Form2;
  form2_->show();
  form2_->raise();
  form2_->activateWindow();
}

void Form1::Quit() {
  QApplication::closeAllWindows();
  QCoreApplication::quit();
}

void Form1::paintEvent(QPaintEvent*) {
  // The tenths of the painting progress slider, printed under it.
  QPainter painter(this);
  painter.setPen(QColor(QRgb(kForm1Fore)));
  const QPoint at(Px(kScaleLeft), Px(kScaleTop));
  painter.drawPoint(at);
  painter.setFont(font());
  painter.drawText(at + QPoint(0, QFontMetrics(font()).ascent()),
                   QString::fromUtf8(kProgressScale));
}

void Form1::closeEvent(QCloseEvent* event) {
  if (busy_) {
    event->ignore();
    return;
  }
  if (form2_) form2_->close();
  event->accept();
}

void Form1::dragEnterEvent(QDragEnterEvent* event) {
  if (!busy_ && !LocalFileOf(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent* event) {
  const QString path = LocalFileOf(event->mimeData());
  if (busy_ || path.isEmpty()) return;
  event->acceptProposedAction();
  OpenPhoto(path);
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
  if (busy_ && watched->isWidgetType() && IsUserInput(event->type()) &&
      static_cast<QWidget*>(watched)->window() == this) {
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace nb::ui
