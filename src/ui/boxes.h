#pragma once
// The window's one-line boxes, fitted to show their whole text in the layout's small places.
#include <QLineEdit>

namespace nb::ui {

/// A one-line box whose text always shows whole: the inner margins are narrower than Qt's,
/// and a text still too wide for the box is set condensed, never cut.
class Box : public QLineEdit {
 public:
  explicit Box(QWidget* parent = nullptr);

 protected:
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Fit();
  QFont base_;
  bool fitting_ = false;
};

}  // namespace nb::ui
