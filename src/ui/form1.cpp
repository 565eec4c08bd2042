#include "ui/form1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <filesystem>

#include "core/choose_picture.h"
#include "core/session.h"
#include "core/startup.h"
#include "output/commands.h"
#include "timelapse/live_recording.h"
#include "ui/folder_lists.h"
#include "ui/fonts.h"
#include "ui/form2.h"
#include "ui/help_page.h"
#include "ui/layout.h"
#include "ui/qt_services.h"
#include "ui/saved_path.h"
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
  InstallQtTranslations();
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
  BuildUndo();
  dir1_->SetPath(QDir::currentPath());

  services_.SetWindow(this);
  services_.SetRepaint([this] { ShowProgress(); });
  services_.SetMark([this] {
    if (drawing_ && recording_) recording_->Mark(session_.Picture4);
  });
  qApp->installEventFilter(this);
  auto* open = new QShortcut(QKeySequence::Open, this);
  connect(open, &QShortcut::activated, this, &Form1::OpenWithDialog);
}

Form1::~Form1() {
  // The session may outlive the window.
  session_.panel.observers[observerIndex_] = [](const void*) {};
  services_.SetRepaint({});
  services_.SetMark({});
  services_.SetWindow(nullptr);
  delete form2_.data();
  delete help_.data();
}

void Form1::RunStartUp() {
  StartUp(session_);
  SyncAll();
  RestoreSettings();
}

void Form1::OpenPhoto(const QString& path) { OpenPhotoFile(QFile::encodeName(path)); }

void Form1::OpenPhotoFile(const QByteArray& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path full = fs::absolute(fs::path(path.toStdString()), ec).lexically_normal();
  if (fs::is_directory(full, ec)) {
    dir1_->SetNativePath(QByteArray::fromStdString(full.string()));
    return;
  }
  const QByteArray folder = QByteArray::fromStdString(full.parent_path().string());
  // The file list moves to the photo's folder, where the choice then marks it.
  dir1_->SetNativePath(folder);
  ChooseFile(folder, QByteArray::fromStdString(full.filename().string()));
}

void Form1::OpenWithDialog() {
  if (busy_) return;
  QFileDialog dialog(this, QString::fromUtf8("画像を開く"), dir1_->Path(),
                     QString::fromUtf8("画像 (*.jpg *.jpeg *.png *.bmp *.JPG *.JPEG *.PNG *.BMP)"));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  OpenPhoto(dialog.selectedFiles().front());
}

bool Form1::RequestClose() {
  if (busy_) {
    if (pending_ == Pending::kNone) pending_ = Pending::kClose;
    StopCommand();
    return false;
  }
  if (form2_) form2_->close();
  if (help_) help_->close();
  return true;
}

void Form1::Run(const std::function<void()>& handler) {
  if (busy_) return;
  busy_ = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  handler();
  SyncAll();
  // Input that queued up while the handler ran arrives now, and the filter drops it.
  QCoreApplication::processEvents();
  QApplication::restoreOverrideCursor();
  busy_ = false;
  // A close asked for meanwhile is done now.
  const Pending pending = std::exchange(pending_, Pending::kNone);
  if (pending == Pending::kQuit) Quit();
  if (pending == Pending::kClose) window()->close();
}

void Form1::ChooseFile(const QByteArray& folder, const QByteArray& name) {
  bool chosen = false;
  BeginUndo("写真の選択", {kEveryGrid, true});
  Run([&] { chosen = ChoosePicture(session_, folder.toStdString(), name.toStdString()); });
  EndUndo(chosen ? StepEnd::kDone : StepEnd::kUnchanged);
  // The highlight shows the photo that is loaded, whichever was tried.
  if (chosen) {
    // The painting's seed, from which each Randomize of the photo is drawn.
    seed_ = services_.NewBaseSeed();
    BeginSteps();
    file1_->SetLoaded(folder, name);
    ShowColour();
    if (recording_) recording_->Begin(session_.Picture4, session_.pictureTurned);
  } else {
    file1_->ShowLoaded();
  }
}

void Form1::OnCommand(const ButtonDef& def) {
  const CommandDef& command = *def.command;
  const bool full = command.id == CommandId::kFull;
  if (full) {
    ApplyRenderWidth();
    if (!RenderFits()) return;
  }
  const size_t stepsBefore = steps_.size();
  BeginUndo(command.caption, ChangesOf(command, session_));
  AddStep(command);
  if (recording_) recording_->Plan(session_, command.id);
  Outcome outcome;
  Run([&] {
    drawing_ = true;
    outcome = RunCommand(session_, command);
    drawing_ = false;
  });
  if (outcome.kind == Outcome::Kind::kStopped) {
    // Esc takes the step back whole: the session, the pad and the steps as before it.
    EndUndo(StepEnd::kStopped);
    savedPath_->SetStopped();
    return;
  }
  if (outcome.kind == Outcome::Kind::kRefused) {
    // A refused command changed nothing, so --like must not run it; the controls moved before
    // it go with the next step.
    steps_.resize(stepsBefore);
    EndUndo(StepEnd::kUnchanged);
  } else {
    EndStep();
    EndUndo(StepEnd::kDone);
  }
  outcome = SaveElsewhere(command, std::move(outcome));
  if (outcome.saved.empty()) return;
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path saved = fs::absolute(outcome.saved.back(), ec).lexically_normal();
  savedPath_->SetPath(QFile::decodeName(QByteArray::fromStdString(saved.string())));
  // Beside the painting, which stays saved whatever becomes of its time-lapse.
  QString note;
  if (recording_ && recording_->Save(session_, saved)) {
    const fs::path beside = timelapse::PathBeside(saved, timelapse::Kind::kWebp);
    note = QString::fromUtf8("描画の記録：") +
           QFile::decodeName(QByteArray::fromStdString(beside.string()));
  }
  savedPath_->SetNote(note);
  // The new file may be in the listed folder.
  file1_->Refresh();
  if (full) {
    // The render at 1:1 from its top-left corner.
    picture4_->SetFitView(false);
    session_.panel.HScroll17.SetValue(0);
    session_.panel.VScroll2.SetValue(0);
  }
}

void Form1::StopCommand() {
  if (drawing_) services_.RequestStop();
}

void Form1::ShowManual() {
  if (!form2_) form2_ = new Form2;
  form2_->show();
  form2_->raise();
  form2_->activateWindow();
}

void Form1::Quit() {
  if (busy_) {
    pending_ = Pending::kQuit;
    StopCommand();
    return;
  }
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
  if (RequestClose()) {
    event->accept();
  } else {
    event->ignore();
  }
}

void Form1::dragEnterEvent(QDragEnterEvent* event) {
  if (!busy_ && !LocalFileOf(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent* event) {
  const QString path = LocalFileOf(event->mimeData());
  if (busy_ || path.isEmpty()) return;
  event->acceptProposedAction();
  // A painting nubaros saved brings its settings; any other file is a photo.
  if (!LoadSettingsOfPainting(path)) OpenPhoto(path);
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
  const bool ours = watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == window();
  if (busy_ && ours && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    StopCommand();
    return true;
  }
  // The quit button still takes its click: it stops the command, then quits.
  if (busy_ && ours && IsUserInput(event->type()) && watched != quitButton_) return true;
  return QWidget::eventFilter(watched, event);
}

}  // namespace nb::ui
