#include "ui/surface_views.h"

#include <QPainter>

#include "core/session.h"
#include "ui/fonts.h"

namespace nb::ui {

namespace {
QColor ColorOf(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
}  // namespace

QImage ToImage(const uint32_t* colors, int width, int height) {
  QImage img(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    const uint32_t* src = colors + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      const uint32_t c = src[x];
      row[x] = 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    }
  }
  return img;
}

PadWidget::PadWidget(const Surface& pad, QWidget* parent) : QWidget(parent), pad_(pad) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  Sync(false);
}

void PadWidget::Sync(bool now) {
  const QRect place(pad_.left, pad_.top, pad_.Width(), pad_.Height());
  if (geometry() != place) setGeometry(place);
  if (pad_.Version() == shownVersion_) return;
  if (now) {
    repaint();
  } else {
    update();
  }
}

void PadWidget::paintEvent(QPaintEvent*) {
  if (pad_.Version() != shownVersion_ || image_.size() != QSize(pad_.Width(), pad_.Height())) {
    image_ = ToImage(pad_.Displayed(), pad_.Width(), pad_.Height());
    shownVersion_ = pad_.Version();
  }
  QPainter painter(this);
  painter.drawImage(0, 0, image_);
  // The label is screen-only drawing: a persistent image hides it.
  if (!pad_.AutoRedraw() && !pad_.LabelText().empty()) {
    const QFont font = PadFont();
    painter.setFont(font);
    painter.setPen(ColorOf(pad_.ForeColor()));
    const QPointF topLeft(pad_.LabelX(), pad_.LabelY());
    painter.drawText(topLeft + QPointF(0, QFontMetricsF(font).ascent()),
                     QString::fromStdString(pad_.LabelText()));
  }
}

PreviewWidget::PreviewWidget(const Session& session, QWidget* parent)
    : QWidget(parent), session_(session) {}

void PreviewWidget::Sync() {
  const Surface& picture = session_.Picture1;
  if (!session_.st.Aspect || picture.Version() == shownVersion_) return;
  shownVersion_ = picture.Version();
  const QImage full = ToImage(picture.Image(), picture.Width(), picture.Height());
  scaled_ =
      QPixmap::fromImage(full.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  update();
}

void PreviewWidget::paintEvent(QPaintEvent*) {
  if (scaled_.isNull()) return;
  QPainter(this).drawPixmap(0, 0, scaled_);
}

}  // namespace nb::ui
