#include "ui/folder_lists.h"

#include <QApplication>
#include <QDir>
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
    shifted.rect.setLeft(option.rect.left() + Indent(index));
    QStyledItemDelegate::paint(painter, shifted, index);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return QStyledItemDelegate::sizeHint(option, index) + QSize(Indent(index), 0);
  }

 private:
  static int Indent(const QModelIndex& index) { return kIndentPx * index.data(kDepthRole).toInt(); }
};

bool IsEnter(const QKeyEvent* event) {
  return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

}  // namespace

FolderList::FolderList(QWidget* parent) : QListWidget(parent) {
  setItemDelegate(new IndentDelegate(this));
  connect(this, &QListWidget::itemDoubleClicked, this, &FolderList::Open);
}

bool FolderList::SetPath(const QString& path) {
  const QFileInfo info(path);
  if (!info.isDir()) return false;
  const QString folder = QDir::cleanPath(info.absoluteFilePath());

  QStringList chain;  // root first
  for (QDir d(folder);;) {
    chain.prepend(d.absolutePath());
    if (d.isRoot() || !d.cdUp()) break;
  }
  clear();
  const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
  auto add = [this](const QIcon& icon, const QString& name, const QString& full, int depth) {
    auto* item = new QListWidgetItem(icon, name, this);
    item->setData(kPathRole, full);
    item->setData(kDepthRole, depth);
    return item;
  };
  QListWidgetItem* current = nullptr;
  for (int i = 0; i < chain.size(); ++i) {
    const QString name = QDir(chain[i]).isRoot() ? chain[i] : QFileInfo(chain[i]).fileName();
    current = add(open, name, chain[i], i);
  }
  const QDir dir(folder);
  for (const QString& sub :
       dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
    add(closed, sub, dir.filePath(sub), static_cast<int>(chain.size()));
  }
  setCurrentItem(current);
  scrollToItem(current);

  const bool changed = folder != path_;
  path_ = folder;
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
  if (item) SetPath(item->data(kPathRole).toString());
}

FileList::FileList(QWidget* parent) : QListWidget(parent) {
  connect(this, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { emit FileChosen(NativeName(item)); });
}

QByteArray FileList::NativeName(const QListWidgetItem* item) {
  return item ? item->data(kPathRole).toByteArray() : QByteArray();
}

void FileList::SetFolder(const QString& folder) {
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
  const fs::path folder(QFile::encodeName(folder_).toStdString());
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code typeError;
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
  bool same = static_cast<int>(entries.size()) == count();
  for (int i = 0; same && i < count(); ++i) same = NativeName(item(i)) == entries[i].name;
  if (same) return;

  const QByteArray cursor = NativeName(currentItem());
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
  if (loadedName_.isEmpty() || loadedFolder_ != folder_) return nullptr;
  for (int i = 0; i < count(); ++i) {
    if (NativeName(item(i)) == loadedName_) return item(i);
  }
  return nullptr;
}

void FileList::SetLoaded(const QString& folder, const QByteArray& name) {
  loadedFolder_ = QDir::cleanPath(folder);
  loadedName_ = name;
  if (QListWidgetItem* loaded = LoadedItem()) {
    setCurrentItem(loaded, QItemSelectionModel::NoUpdate);
    scrollToItem(loaded);
  }
  ShowLoaded();
}

void FileList::ShowLoaded() {
  QListWidgetItem* loaded = LoadedItem();
  const QSignalBlocker block(this);
  if (loaded) {
    selectionModel()->select(indexFromItem(loaded), QItemSelectionModel::ClearAndSelect);
  } else {
    clearSelection();
  }
}

void FileList::keyPressEvent(QKeyEvent* event) {
  QListWidgetItem* before = currentItem();
  if (IsEnter(event) && before) {
    emit FileChosen(NativeName(before));
    return;
  }
  QListWidget::keyPressEvent(event);
  // Moving the cursor chooses, as a click would.
  if (currentItem() && currentItem() != before) emit FileChosen(NativeName(currentItem()));
}

}  // namespace nb::ui
