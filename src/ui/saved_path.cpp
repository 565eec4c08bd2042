#include "ui/saved_path.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMouseEvent>
#include <QUrl>

namespace nb::ui {

SavedPath::SavedPath(QWidget* parent) : QLabel(parent) {
  setCursor(Qt::PointingHandCursor);
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, QColor(0, 0, 160));
  setPalette(pal);
  hide();
}

void SavedPath::SetPath(const QString& path) {
  path_ = path;
  setToolTip(path + QString::fromUtf8("（クリックでフォルダーを開きます）"));
  Elide();
  show();
}

void SavedPath::Elide() {
  setText(fontMetrics().elidedText(path_, Qt::ElideMiddle, contentsRect().width()));
}

void SavedPath::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Elide();
}

void SavedPath::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
      !path_.isEmpty()) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path_).absolutePath()));
  }
  QLabel::mouseReleaseEvent(event);
}

}  // namespace nb::ui
