#pragma once
// The row under the save buttons that says where the last painting went.
#include <QLabel>

namespace nb::ui {

/// The full path of the last saved file, elided in the middle, the whole path in its tooltip;
/// a click opens its folder in the desktop's file manager. Hidden until the first save.
class SavedPath : public QLabel {
 public:
  explicit SavedPath(QWidget* parent = nullptr);
  void SetPath(const QString& path);
  const QString& Path() const { return path_; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Elide();
  QString path_;
};

}  // namespace nb::ui
