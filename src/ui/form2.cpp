#include "ui/form2.h"

#include <QPlainTextEdit>
#include <QShortcut>

#include "ui/fonts.h"
#include "ui/layout.h"

namespace nb::ui {

Form2::Form2(QWidget* parent) : QWidget(parent) {
  setObjectName("Form2");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromUtf8(kForm2Caption));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setAutoFillBackground(true);
  const QRect frame = kForm2.Pixels();
  setFixedSize(frame.size());
  move(frame.topLeft());

  auto* text = new QPlainTextEdit(this);
  text->setObjectName("Text1");
  text->setGeometry(kManualBox.Pixels());
  text->setFont(ManualFont());
  text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text->setPlainText(QString::fromUtf8(ManualText()));
  // Esc puts the manual away, as in any viewer.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &QWidget::close);
}

}  // namespace nb::ui
