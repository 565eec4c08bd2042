#pragma once
// The instructions window: the manual in one editable box. It keeps nothing; closing it
// discards any edits, and the next opening shows the manual afresh.
#include <QWidget>

class QPlainTextEdit;

namespace nb::ui {

class Form2 : public QWidget {
 public:
  explicit Form2(QWidget* parent = nullptr);

 protected:
  /// A window of the manual's size and look whose one box shows `text`; Esc closes it.
  Form2(const char* title, const char* text, QWidget* parent);
  QPlainTextEdit* text_;
};

/// The manual's text, UTF-8, lines separated by "\n".
const char* ManualText();

}  // namespace nb::ui
