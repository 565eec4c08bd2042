/*
 * Builds the manual's window: a white, fixed-size frame at kForm2's place with one plain-text box
 * at kManualBox, filled with the given UTF-8 text. Esc closes it, and WA_DeleteOnClose frees it on
 * close, so each opening builds it afresh.
 */
#include "ui/form2.h"

#include <QPlainTextEdit>
#include <QShortcut>

#include "ui/fonts.h"
#include "ui/layout.h"

namespace nb::ui {

// Delegates first, so text_ already exists when it is named here.
Form2::Form2(QWidget* parent) : Form2(kForm2Caption, ManualText(), parent) {
  setObjectName("Form2");
  text_->setObjectName("Text1");
}

Form2::Form2(const char* title, const char* text, QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromUtf8(title));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setAutoFillBackground(true);
  const QRect frame = kForm2.Pixels();
  setFixedSize(frame.size());
  move(frame.topLeft());

  text_ = new QPlainTextEdit(this);
  text_->setGeometry(kManualBox.Pixels());
  text_->setFont(ManualFont());
  text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text_->setPlainText(QString::fromUtf8(text));
  // Esc puts the manual away, as in any viewer.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &QWidget::close);
}

}  // namespace nb::ui
