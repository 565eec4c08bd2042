#pragma once
// The main window as the desktop sees it: the fixed panel Form1 inside a scroll area, so that
// on a screen too small for the panel every control can still be scrolled to.
#include <QScrollArea>

namespace nb {
class Session;
}

namespace nb::ui {

class Form1;
class QtServices;

class MainWindow : public QScrollArea {
  Q_OBJECT
 public:
  MainWindow(Session& session, QtServices& services, QWidget* parent = nullptr);
  Form1& form() { return *form_; }

  /// Sizes and places the window within a screen's available area: the whole panel at its
  /// layout place when it fits, else as much as fits, with scroll bars.
  void FitInto(const QRect& available);

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  Form1* form_;
  bool fitted_ = false;
};

}  // namespace nb::ui
