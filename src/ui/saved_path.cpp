/*
 * Shows where the paintings are saved, as one clickable label. Each setter stores the folder, the
 * last saved path, the stopped flag or a tooltip note, then calls Show, which rebuilds the text
 * and tooltip from all four. A left click opens the saved file's folder once a path exists, and
 * otherwise goes to onFolderClick.
 */
#include "ui/saved_path.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMouseEvent>
#include <QUrl>

namespace nb::ui {

namespace {
constexpr char kSaveFolder[] = "保存先：";
constexpr char kStopped[] = "中止しました";
}  // namespace

SavedPath::SavedPath(QWidget* parent) : QLabel(parent) {
  setCursor(Qt::PointingHandCursor);
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, QColor(0, 0, 160));
  setPalette(pal);
}

void SavedPath::SetFolder(const QString& folder) {
  folder_ = folder;
  Show();
}

void SavedPath::SetPath(const QString& path) {
  path_ = path;
  stopped_ = false;
  Show();
}

void SavedPath::SetStopped() {
  stopped_ = true;
  Show();
}

void SavedPath::SetNote(const QString& note) {
  note_ = note;
  Show();
}

void SavedPath::Show() {
  QString text, tip;
  // The stopped state wins over both others, and its tooltip still gives the saved path, or the
  // folder while nothing was saved.
  if (stopped_) {
    text = QString::fromUtf8(kStopped);
    tip = path_.isEmpty() ? QString::fromUtf8(kSaveFolder) + folder_ : path_;
  } else if (path_.isEmpty()) {
    text = QString::fromUtf8(kSaveFolder) + folder_;
    tip = text + QString::fromUtf8("（クリックまたは右クリックで保存先と形式を選びます）");
  } else {
    text = path_;
    tip = path_ + QString::fromUtf8("（クリックでフォルダーを開きます。右クリックで保存先と形式）");
    if (!note_.isEmpty()) tip += "\n" + note_;
  }
  // Elided to the width the label has now, so every resize has to call Show again.
  setText(fontMetrics().elidedText(text, Qt::ElideMiddle, contentsRect().width()));
  setToolTip(tip);
}

void SavedPath::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Show();
}

void SavedPath::mouseReleaseEvent(QMouseEvent* event) {
  // Only a release inside the label counts, so a press dragged off it does nothing.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    if (!path_.isEmpty()) {
      QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path_).absolutePath()));
    } else if (onFolderClick) {
      onFolderClick(event->globalPosition().toPoint());
    }
  }
  QLabel::mouseReleaseEvent(event);
}

}  // namespace nb::ui
