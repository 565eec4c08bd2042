#include "ui/boxes.h"

#include <QEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <cmath>

namespace nb::ui {

namespace {
// QLineEdit keeps this much room on each side of the text for its cursor.
constexpr int kCursorRoom = 2;
// Below this a condensed text stops being readable; such a text scrolls as before.
constexpr int kNarrowestStretch = 50;
}  // namespace

Box::Box(QWidget* parent) : QLineEdit(parent) {
  // The room QLineEdit keeps beside its text for the cursor overlaps the frame's padding,
  // so the text may use all the box inside the frame line.
  setTextMargins(-kCursorRoom, 0, -kCursorRoom, 0);
  base_ = font();
  connect(this, &QLineEdit::textChanged, this, [this] { Fit(); });
}

void Box::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange && !fitting_) {
    base_ = font();
    Fit();
  }
  QLineEdit::changeEvent(event);
}

void Box::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  Fit();
}

void Box::Fit() {
  QStyleOptionFrame option;
  initStyleOption(&option);
  const QMargins margins = textMargins();
  const int room = style()->subElementRect(QStyle::SE_LineEditContents, &option, this).width() -
                   margins.left() - margins.right() - 2 * kCursorRoom;
  const int needed = QFontMetrics(base_).horizontalAdvance(text());
  QFont wanted = base_;
  if (needed > room && room > 0) {
    // Condensed a little more than the ratio: widths do not shrink exactly in proportion.
    const int stretch = static_cast<int>(std::floor(100.0 * room / needed)) - 1;
    wanted.setStretch(std::max(kNarrowestStretch, stretch));
  }
  if (wanted == font()) return;
  fitting_ = true;
  setFont(wanted);
  fitting_ = false;
}

}  // namespace nb::ui
