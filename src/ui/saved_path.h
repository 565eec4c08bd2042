#pragma once
// The row under the save buttons that says where the paintings go.
#include <QLabel>
#include <functional>

namespace nb::ui {

/// The save folder until the first save, then the full path of the last saved file, elided in
/// the middle, the whole path in its tooltip; a click opens the saved file's folder. A stopped
/// command shows 中止しました until the next save.
class SavedPath : public QLabel {
 public:
  explicit SavedPath(QWidget* parent = nullptr);
  /// The folder the next painting goes to; shown while nothing was saved.
  void SetFolder(const QString& folder);
  void SetPath(const QString& path);
  void SetStopped();
  /// A note added to the saved path's tooltip (the time-lapse written beside it).
  void SetNote(const QString& note);
  const QString& Path() const { return path_; }
  /// Called for a click while no painting was saved yet (the menu of the save folder).
  std::function<void(const QPoint& global)> onFolderClick;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Show();
  QString folder_, path_, note_;
  bool stopped_ = false;
};

}  // namespace nb::ui
