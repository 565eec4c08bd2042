#pragma once
// The folder list Dir1 and the file list File1. Neither changes the process's current folder,
// where saves go.
#include <QByteArray>
#include <QListWidget>
#include <QString>

namespace nb::ui {

/// A folder's path made absolute and plain ("a/../b/" to "/…/b"), in the file system's bytes:
/// the one form in which the lists compare folders.
QByteArray PlainFolder(const QByteArray& path);

/// A classic folder list: the folder's ancestors from the root down, the folder itself, then
/// its subfolders, each indented one step deeper. A double-click (or Enter) opens a folder.
/// Paths are kept as the file system's bytes, as the file list keeps names, so a folder whose
/// name is not valid UTF-8 is listed and opens.
class FolderList : public QListWidget {
  Q_OBJECT
 public:
  explicit FolderList(QWidget* parent = nullptr);
  /// The folder shown, for dialogs and messages.
  QString Path() const;
  /// The folder shown, as the file system spells it.
  const QByteArray& NativePath() const { return path_; }
  /// Shows the folder; false, and nothing changes, when it is not a folder.
  bool SetNativePath(const QByteArray& path);
  bool SetPath(const QString& path);

 signals:
  void PathChanged(const QByteArray& path);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Open(QListWidgetItem* item);
  QByteArray path_;
};

/// The picture files of a folder, sorted by name. A click, Enter, or a move of the keyboard
/// cursor onto a name chooses it. Names are kept as the file system's bytes, so a name that is
/// not valid UTF-8 is listed (shown with replacement marks) and still opens.
///
/// The highlight marks the loaded photo, not the last name tried: after a choice that was
/// refused it goes back to the loaded photo, while the keyboard cursor stays where it was so
/// that the next key moves on from there.
class FileList : public QListWidget {
  Q_OBJECT
 public:
  explicit FileList(QWidget* parent = nullptr);
  /// The folder listed, as the file system spells it.
  const QByteArray& Folder() const { return folder_; }
  void SetFolder(const QByteArray& folder);
  /// Lists the folder again (new saves appear).
  void Refresh();
  /// The photo now loaded (an empty name for none); highlighted, with the cursor on it, when
  /// it is in the listed folder.
  void SetLoaded(const QByteArray& folder, const QByteArray& name);
  /// The highlight back on the loaded photo; the cursor stays.
  void ShowLoaded();
  /// The file name of a row, as the file system spells it.
  static QByteArray NativeName(const QListWidgetItem* item);

 signals:
  void FileChosen(const QByteArray& name);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QListWidgetItem* LoadedItem() const;

  QByteArray folder_;
  QByteArray loadedFolder_;
  QByteArray loadedName_;
};

}  // namespace nb::ui
