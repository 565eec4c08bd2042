/*
 * Turns the engine's surfaces into Qt images and shows them. PadWidget caches an image of the pad
 * and rebuilds it only when the pad's version moves on. Sync follows the pad's place and asks for
 * a paint. The mouse, Space and focus handlers set a hold flag that swaps in the photo, scaled to
 * the pad and cached by the photo's version. PreviewWidget scales the chosen picture once per
 * version in Sync, paints that pixmap, and keeps its tooltip within the window's width.
 */
#include "ui/surface_views.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

#include "core/session.h"
#include "core/shape.h"
#include "ui/fonts.h"

namespace nb::ui {

namespace {
// Colour values keep red in the low byte, green in the next and blue in the third.
QColor ColorOf(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
}  // namespace

QImage ToImage(const uint32_t* colors, int width, int height) {
  QImage img(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    const uint32_t* src = colors + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      const uint32_t c = src[x];
      // Swaps red and blue into Qt's ARGB order with full alpha: 0x00336699 becomes 0xFF996633.
      row[x] = 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    }
  }
  return img;
}

PadWidget::PadWidget(const Surface& pad, const Surface& photo, QWidget* parent)
    : QWidget(parent), pad_(pad), photo_(photo) {
  // Each paint covers the whole widget, with the pad at its own size or a white fill in the fit
  // view, so Qt need not clear it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  Sync(false);
}

void PadWidget::Sync(bool now) {
  const QRect place = fit_ && parentWidget()
                          ? parentWidget()->rect()
                          : QRect(pad_.left, pad_.top, pad_.Width(), pad_.Height());
  if (geometry() != place) setGeometry(place);
  // shownVersion_ starts at the largest value, so the first Sync asks for a paint. repaint paints
  // before it returns, while update waits for the event loop.
  if (pad_.Version() == shownVersion_) return;
  if (now) {
    repaint();
  } else {
    update();
  }
}

void PadWidget::SetFitView(bool fit) {
  if (fit == fit_) return;
  fit_ = fit;
  Sync(false);
  // Sync skips the paint when the pad is unchanged, but a change of view mode alone needs one.
  update();
}

void PadWidget::Hold(bool on) {
  if (on == holding_) return;
  holding_ = on;
  update();
}

const QImage& PadWidget::PhotoAtPadSize() {
  const QSize size(pad_.Width(), pad_.Height());
  // Rescaled only when the photo has changed or the pad has taken another size.
  if (photo_.Version() != photoVersion_ || photoImage_.size() != size) {
    photoVersion_ = photo_.Version();
    const QImage full = ToImage(photo_.Image(), photo_.Width(), photo_.Height());
    // Nearest pixels, as the sampling takes them; the shape squeezed as the sampling does.
    photoImage_ = full.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  }
  return photoImage_;
}

void PadWidget::paintEvent(QPaintEvent*) {
  if (pad_.Version() != shownVersion_ || image_.size() != QSize(pad_.Width(), pad_.Height())) {
    image_ = ToImage(pad_.Displayed(), pad_.Width(), pad_.Height());
    shownVersion_ = pad_.Version();
  }
  const bool photo = holding_ && photo_.Width() > 0 && photo_.Height() > 0 && !image_.isNull();
  const QImage& shown = photo ? PhotoAtPadSize() : image_;
  QPainter painter(this);
  if (fit_) {
    painter.fillRect(rect(), Qt::white);
    // Scaled down only: a pad that fits already stays at 1:1.
    QSize fitted = shown.size();
    // Example: a 1032 x 766 image in a 516 x 400 widget is drawn at 516 x 383.
    if (fitted.width() > width() || fitted.height() > height()) {
      fitted.scale(size(), Qt::KeepAspectRatio);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), fitted), shown);
    return;
  }
  painter.drawImage(0, 0, shown);
  // The label is screen-only drawing: a persistent image hides it.
  if (!photo && !pad_.AutoRedraw() && !pad_.LabelText().empty()) {
    const QFont font = PadFont();
    painter.setFont(font);
    painter.setPen(ColorOf(pad_.ForeColor()));
    const QPointF topLeft(pad_.LabelX(), pad_.LabelY());
    // LabelY is the top of the text, so the baseline lies one ascent below it.
    painter.drawText(topLeft + QPointF(0, QFontMetricsF(font).ascent()),
                     QString::fromStdString(pad_.LabelText()));
  }
}

void PadWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) Hold(true);
  QWidget::mousePressEvent(event);
}

void PadWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) Hold(false);
  QWidget::mouseReleaseEvent(event);
}

void PadWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
  SetFitView(!fit_);
  // The second press of the double-click holds too, until its release.
  Hold(true);
}

void PadWidget::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Space) return QWidget::keyPressEvent(event);
  // A held Space sends repeated presses and releases, and only the real ones switch the view.
  if (!event->isAutoRepeat()) Hold(true);
}

void PadWidget::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Space) return QWidget::keyReleaseEvent(event);
  if (!event->isAutoRepeat()) Hold(false);
}

void PadWidget::focusOutEvent(QFocusEvent* event) {
  // A release that goes to another window must not leave the photo showing.
  Hold(false);
  QWidget::focusOutEvent(event);
}

PreviewWidget::PreviewWidget(const Session& session, QWidget* parent)
    : QWidget(parent), session_(session) {}

void PreviewWidget::Sync() {
  const Surface& picture = session_.Picture1;
  // Nothing is taken while st.Aspect is unset. The pixmap is scaled to the widget's size as it is
  // at this call.
  if (!session_.st.Aspect || picture.Version() == shownVersion_) return;
  shownVersion_ = picture.Version();
  const QImage full = ToImage(picture.Image(), picture.Width(), picture.Height());
  scaled_ =
      QPixmap::fromImage(full.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  update();
}

void PreviewWidget::paintEvent(QPaintEvent*) {
  // Nothing is drawn before the first picture is taken.
  if (scaled_.isNull()) return;
  QPainter painter(this);
  painter.drawPixmap(0, 0, scaled_);
  const WorkState& st = session_.st;
  if (session_.photoShape || !Squeezed(st.ImageWidth, st.ImageHeight)) return;
  // A squeezed photo is marked where the eye falls last: its bottom-right corner.
  const QString mark = QString::fromUtf8("4:3 に縮小");
  const QFontMetrics metrics(font());
  // The dark box ends 2 pixels from the right and bottom edges: 8 less its 6 extra width, and 4
  // less its 2 extra height.
  const QRect box(width() - metrics.horizontalAdvance(mark) - 8, height() - metrics.height() - 4,
                  metrics.horizontalAdvance(mark) + 6, metrics.height() + 2);
  painter.fillRect(box, QColor(0, 0, 0, 170));
  painter.setPen(Qt::white);
  painter.drawText(box, Qt::AlignCenter, mark);
}

bool PreviewWidget::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  const QString tip = toolTip();
  if (tip.isEmpty()) {
    QToolTip::hideText();
    event->ignore();
    return true;
  }
  // Qt keeps a tip inside the screen, not the window, whose right edge a long line crosses.
  QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, this);
  const QRect inside(window()->mapToGlobal(QPoint(0, 0)), window()->size());
  for (QWidget* shown : QApplication::topLevelWidgets()) {
    // Qt's tip window is found by its class name among the top-level widgets.
    if (!shown->inherits("QTipLabel") || !shown->isVisible()) continue;
    const QRect at = shown->geometry();
    // Example: with the window running from x 100 to 899, a 200-wide tip at 850 moves to 700. A
    // tip wider than the window starts at the window's left edge.
    const int left = std::max(inside.left(), std::min(at.left(), inside.right() + 1 - at.width()));
    shown->move(shown->pos() + QPoint(left - at.left(), 0));  // a move places the frame
  }
  // The tooltip event is handled here in full, so the base class adds no tip of its own.
  return true;
}

}  // namespace nb::ui
