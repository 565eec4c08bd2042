#pragma once
// The folder list Dir1 and the file list File1. Neither changes the process's current folder,
// where saves go.
#include <QListWidget>
#include <QString>

namespace nb::ui {

/// A classic folder list: the folder's ancestors from the root down, the folder itself, then
/// its subfolders, each indented one step deeper. A double-click (or Enter) opens a folder.
class FolderList : public QListWidget {
  Q_OBJECT
 public:
  explicit FolderList(QWidget* parent = nullptr);
  const QString& Path() const { return path_; }
  /// Shows the folder; false, and nothing changes, when it is not a folder.
  bool SetPath(const QString& path);

 signals:
  void PathChanged(const QString& path);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Open(QListWidgetItem* item);
  QString path_;
};

/// The picture files of a folder, sorted by name; a click or Enter on a name chooses it.
class FileList : public QListWidget {
  Q_OBJECT
 public:
  explicit FileList(QWidget* parent = nullptr);
  const QString& Folder() const { return folder_; }
  void SetFolder(const QString& folder);
  /// Lists the folder again (new saves appear), keeping the selected name.
  void Refresh();
  /// Selects the name when listed.
  void Select(const QString& name);

 signals:
  void FileChosen(const QString& name);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QString folder_;
};

}  // namespace nb::ui
