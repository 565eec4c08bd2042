#include "ui/folder_lists.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStyle>
#include <QStyledItemDelegate>

#include "core/choose_picture.h"

namespace nb::ui {

namespace {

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
          [this](QListWidgetItem* item) { emit FileChosen(item->text()); });
}

void FileList::SetFolder(const QString& folder) {
  folder_ = folder;
  clear();
  Refresh();
}

void FileList::Refresh() {
  const QString selected = currentItem() ? currentItem()->text() : QString();
  QStringList names;
  for (const QString& name : QDir(folder_).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase)) {
    if (IsPictureName(name.toStdString())) names.append(name);
  }
  QStringList shown;
  for (int i = 0; i < count(); ++i) shown.append(item(i)->text());
  if (names == shown) return;
  clear();
  addItems(names);
  Select(selected);
}

void FileList::Select(const QString& name) {
  const auto found = findItems(name, Qt::MatchExactly);
  if (!found.isEmpty()) setCurrentItem(found.front());
}

void FileList::keyPressEvent(QKeyEvent* event) {
  if (IsEnter(event) && currentItem()) {
    emit FileChosen(currentItem()->text());
    return;
  }
  QListWidget::keyPressEvent(event);
}

}  // namespace nb::ui
