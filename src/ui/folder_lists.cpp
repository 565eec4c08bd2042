/*
 * Lists folders and picture files from the file system's raw bytes, so names that do not decode
 * still appear and open. FolderList rebuilds its rows on each SetNativePath: the ancestors from
 * the root, the folder, then its visible subfolders. Each row carries its full path and depth in
 * item data, which IndentDelegate reads to indent it. FileList keeps the listed folder and the
 * loaded photo. Refresh rebuilds the rows only when the sorted names differ, then puts back the
 * cursor and, through ShowLoaded, the highlight.
 */
#include "ui/folder_lists.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>
#include <filesystem>
#include <vector>

#include "core/choose_picture.h"

namespace nb::ui {

namespace {

namespace fs = std::filesystem;

// kPathRole holds raw bytes: a full folder path in FolderList and a bare file name in FileList.
// kDepthRole, the indent step, is set only in FolderList.
constexpr int kPathRole = Qt::UserRole;
constexpr int kDepthRole = Qt::UserRole + 1;
constexpr int kIndentPx = 8;

/// Shifts each row right by its depth, as a folder tree would.
class IndentDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem shifted(option);
    // Only the left edge moves, so the row is drawn narrower rather than shifted past the right. A
    // row at depth 3 starts 24 px in.
    shifted.rect.setLeft(option.rect.left() + Indent(index));
    QStyledItemDelegate::paint(painter, shifted, index);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The hint widens by the same indent, so the shifted text still fits its row.
    return QStyledItemDelegate::sizeHint(option, index) + QSize(Indent(index), 0);
  }

 private:
  static int Indent(const QModelIndex& index) { return kIndentPx * index.data(kDepthRole).toInt(); }
};

// Both the main keyboard's Return and the keypad's Enter count.
bool IsEnter(const QKeyEvent* event) {
  return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

}  // namespace

QByteArray PlainFolder(const QByteArray& path) {
  std::error_code ec;
  fs::path folder = fs::absolute(fs::path(path.toStdString()), ec).lexically_normal();
  // lexically_normal keeps a trailing separator as an empty filename, so "/a/b/" becomes "/a/b"
  // through parent_path. The root keeps its separator.
  if (folder.filename().empty() && folder != folder.root_path()) folder = folder.parent_path();
  return QByteArray::fromStdString(folder.string());
}

FolderList::FolderList(QWidget* parent) : QListWidget(parent) {
  setItemDelegate(new IndentDelegate(this));
  connect(this, &QListWidget::itemDoubleClicked, this, &FolderList::Open);
}

QString FolderList::Path() const { return QFile::decodeName(path_); }

bool FolderList::SetPath(const QString& path) { return SetNativePath(QFile::encodeName(path)); }

bool FolderList::SetNativePath(const QByteArray& path) {
  const fs::path folder(PlainFolder(path).toStdString());
  std::error_code ec;
  // Checked before anything is cleared, so a refused path leaves the rows, path_ and the signal
  // untouched.
  if (!fs::is_directory(folder, ec)) return false;

  std::vector<fs::path> chain;  // the folder first, the root last
  // The walk goes up by parent_path: "/a/b" gives "/a/b", "/a", "/", and it ends at the root.
  for (fs::path p = folder;; p = p.parent_path()) {
    chain.push_back(p);
    if (p == p.root_path() || !p.has_relative_path()) break;
  }
  std::reverse(chain.begin(), chain.end());
  clear();
  const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
  auto add = [this](const QIcon& icon, const fs::path& full, int depth) {
    // The root's filename is empty, so the root is shown by its whole spelling.
    const bool root = full == full.root_path();
    const std::string shown = root ? full.string() : full.filename().string();
    auto* item =
        new QListWidgetItem(icon, QFile::decodeName(QByteArray::fromStdString(shown)), this);
    item->setData(kPathRole, QByteArray::fromStdString(full.string()));
    item->setData(kDepthRole, depth);
    return item;
  };
  QListWidgetItem* current = nullptr;
  // Ancestors get depths 0 to n-1 from the root, and current ends on the folder itself, the last
  // row added.
  for (size_t i = 0; i < chain.size(); ++i) current = add(open, chain[i], static_cast<int>(i));

  // Listed from the file system's bytes, as the file list is; hidden folders left out.
  std::vector<std::pair<QString, fs::path>> subs;
  // An error opening or advancing the iterator ends the listing with what was read so far. The
  // chain stays shown.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code typeError;
    // A type check that fails counts as not a folder and skips the entry; it does not stop the
    // loop.
    if (name.empty() || name[0] == '.' || !it->is_directory(typeError)) continue;
    subs.emplace_back(QFile::decodeName(QByteArray::fromStdString(name)), it->path());
  }
  std::sort(subs.begin(), subs.end(), [](const auto& a, const auto& b) {
    const int c = a.first.compare(b.first, Qt::CaseInsensitive);
    // Names equal apart from case fall back to the raw path, so the order is total and the same on
    // every listing.
    return c != 0 ? c < 0 : a.second < b.second;
  });
  for (const auto& [shown, full] : subs) add(closed, full, static_cast<int>(chain.size()));
  setCurrentItem(current);
  scrollToItem(current);

  const QByteArray native = QByteArray::fromStdString(folder.string());
  // The signal goes out only when the bytes differ, so reopening the shown folder rebuilds the
  // rows silently.
  const bool changed = native != path_;
  path_ = native;
  if (changed) emit PathChanged(path_);
  return true;
}

void FolderList::keyPressEvent(QKeyEvent* event) {
  if (IsEnter(event) && currentItem()) {
    Open(currentItem());
    return;
  }
  QListWidget::keyPressEvent(event);
}

void FolderList::Open(QListWidgetItem* item) {
  if (item) SetNativePath(item->data(kPathRole).toByteArray());
}

FileList::FileList(QWidget* parent) : QListWidget(parent) {
  // A click emits the raw name, not the decoded text shown.
  connect(this, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { emit FileChosen(NativeName(item)); });
}

QByteArray FileList::NativeName(const QListWidgetItem* item) {
  return item ? item->data(kPathRole).toByteArray() : QByteArray();
}

void FileList::SetFolder(const QByteArray& folder) {
  // Clearing first means Refresh's equality check cannot match the old folder's rows, so the new
  // folder is always listed.
  folder_ = folder;
  clear();
  Refresh();
}

void FileList::Refresh() {
  // Listed from the file system's bytes: Qt's own listing leaves out names it cannot decode.
  struct Entry {
    QString shown;
    QByteArray name;
  };
  std::vector<Entry> entries;
  std::error_code ec;
  const fs::path folder(folder_.toStdString());
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code typeError;
    // Hidden names, names that are not pictures, and anything not a regular file (or whose type
    // cannot be read) are left out.
    if (name.empty() || name[0] == '.' || !IsPictureName(name) || !it->is_regular_file(typeError)) {
      continue;
    }
    const QByteArray bytes = QByteArray::fromStdString(name);
    entries.push_back({QFile::decodeName(bytes), bytes});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    const int c = a.shown.compare(b.shown, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a.name < b.name;
  });
  // If the sorted names match the rows one for one, nothing is rebuilt, so the cursor and scroll
  // position stay.
  bool same = static_cast<int>(entries.size()) == count();
  for (int i = 0; same && i < count(); ++i) same = NativeName(item(i)) == entries[i].name;
  if (same) return;

  const QByteArray cursor = NativeName(currentItem());
  // Signals stay blocked while the rows are replaced. NoUpdate moves only the cursor and leaves
  // the selection to ShowLoaded.
  const QSignalBlocker block(this);
  clear();
  for (const Entry& e : entries) {
    auto* row = new QListWidgetItem(e.shown, this);
    row->setData(kPathRole, e.name);
  }
  for (int i = 0; i < count(); ++i) {
    if (NativeName(item(i)) == cursor) setCurrentItem(item(i), QItemSelectionModel::NoUpdate);
  }
  ShowLoaded();
}

QListWidgetItem* FileList::LoadedItem() const {
  // loadedFolder_ is kept in PlainFolder's form, so a match needs folder_ spelled the same way.
  if (loadedName_.isEmpty() || loadedFolder_ != folder_) return nullptr;
  for (int i = 0; i < count(); ++i) {
    if (NativeName(item(i)) == loadedName_) return item(i);
  }
  return nullptr;
}

void FileList::SetLoaded(const QByteArray& folder, const QByteArray& name) {
  loadedFolder_ = PlainFolder(folder);
  loadedName_ = name;
  if (QListWidgetItem* loaded = LoadedItem()) {
    // The cursor goes onto the loaded row without touching the selection, which ShowLoaded sets
    // next.
    setCurrentItem(loaded, QItemSelectionModel::NoUpdate);
    scrollToItem(loaded);
  }
  ShowLoaded();
}

void FileList::ShowLoaded() {
  QListWidgetItem* loaded = LoadedItem();
  const QSignalBlocker block(this);
  if (loaded) {
    // ClearAndSelect leaves only the loaded row selected, wherever the cursor is.
    selectionModel()->select(indexFromItem(loaded), QItemSelectionModel::ClearAndSelect);
  } else {
    clearSelection();
  }
}

void FileList::keyPressEvent(QKeyEvent* event) {
  QListWidgetItem* before = currentItem();
  // Enter chooses the row under the cursor, even when it is the photo already loaded.
  if (IsEnter(event) && before) {
    emit FileChosen(NativeName(before));
    return;
  }
  QListWidget::keyPressEvent(event);
  // Moving the cursor chooses, as a click would.
  if (currentItem() && currentItem() != before) emit FileChosen(NativeName(currentItem()));
}

}  // namespace nb::ui
