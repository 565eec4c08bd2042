#include "ui/main_window.h"

#include <QCloseEvent>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>

#include "ui/form1.h"
#include "ui/layout.h"

namespace nb::ui {

namespace {
// Room for a window manager's frame and title bar around the client area, before the frame
// is known.
constexpr QSize kFrameAllowance(16, 40);
}  // namespace

MainWindow::MainWindow(Session& session, QtServices& services, QWidget* parent)
    : QScrollArea(parent), form_(new Form1(session, services)) {
  setObjectName("MainWindow");
  setWindowTitle(form_->windowTitle());
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(false);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setBackgroundRole(QPalette::Window);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setWidget(form_);
  // Never larger than the panel; smaller only with scroll bars.
  setMaximumSize(form_->size());
  resize(form_->size());
  move(kForm1.Pixels().topLeft());
}

void MainWindow::FitInto(const QRect& available) {
  fitted_ = true;
  const QSize room = available.size() - kFrameAllowance;
  const QSize size = form_->size().boundedTo(room).expandedTo(QSize(160, 120));
  resize(size);
  const QPoint wanted = kForm1.Pixels().topLeft();
  const int x = std::clamp(
      wanted.x(), available.left(),
      std::max(available.left(), available.right() + 1 - size.width() - kFrameAllowance.width()));
  const int y = std::clamp(
      wanted.y(), available.top(),
      std::max(available.top(), available.bottom() + 1 - size.height() - kFrameAllowance.height()));
  move(x, y);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  // Decided here rather than as needed: a scroll area that once showed its bars keeps them
  // when it grows back to the panel's size.
  const QSize full = form_->size();
  const int barWidth = verticalScrollBar()->sizeHint().width();
  const int barHeight = horizontalScrollBar()->sizeHint().height();
  bool h = width() < full.width();
  bool v = height() < full.height();
  if (h && !v) v = height() - barHeight < full.height();
  if (v && !h) h = width() - barWidth < full.width();
  setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  QScrollArea::resizeEvent(event);
}

void MainWindow::showEvent(QShowEvent* event) {
  if (!fitted_) {
    QScreen* s = screen();
    if (s) FitInto(s->availableGeometry());
  }
  QScrollArea::showEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (form_->RequestClose()) {
    event->accept();
  } else {
    event->ignore();
  }
}

}  // namespace nb::ui
