// Dir1, File1 and the preview: choosing a picture through the window.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <filesystem>

#include "core/session.h"
#include "ui/folder_lists.h"
#include "ui_test_support.h"

namespace nb::test {
namespace {

/// A folder with pictures of known sizes and colours, a broken one, a text file and a
/// subfolder with one more picture.
class PictureChoice : public ::testing::Test {
 protected:
  // Sets Dir1 to the temporary folder, so File1 lists its pictures. broken.jpg has a picture
  // extension but not picture bytes; notes.txt has another extension.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(WritePicture(Path("b_land.png"), 40, 30, QColor(200, 40, 10)));
    ASSERT_TRUE(WritePicture(Path("A_port.BMP"), 30, 40, QColor(10, 90, 220)));
    WriteBytes("broken.jpg", "not a picture at all");
    WriteBytes("notes.txt", "hello");
    ASSERT_TRUE(QDir(dir_.path()).mkdir("sub"));
    ASSERT_TRUE(WritePicture(Path("sub/c.jpg"), 64, 48, Qt::green));
    ASSERT_TRUE(Dir1()->SetPath(dir_.path()));
  }

  QString Path(const QString& name) const { return dir_.filePath(name); }
  void WriteBytes(const QString& name, const QByteArray& bytes) {
    QFile f(Path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  ui::FolderList* Dir1() const { return win_.Find<ui::FolderList>("Dir1"); }
  QListWidget* File1() const { return win_.Find<QListWidget>("File1"); }
  QString Box(const char* name) const { return win_.Find<QLineEdit>(name)->text(); }
  static QStringList Names(const QListWidget* list) {
    QStringList names;
    for (int i = 0; i < list->count(); ++i) names.append(list->item(i)->text());
    return names;
  }
  // The match must be exact and unique. The click goes to the viewport at the item's centre, since
  // the viewport receives the list's mouse events.
  static void Click(QListWidget* list, const QString& name, bool twice = false) {
    const auto found = list->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    const QPoint at = list->visualItemRect(found.front()).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    // The second press of a double-click arrives as the double-click event.
    if (twice) QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  }

  QTemporaryDir dir_;
  Window win_;
};

// notes.txt is left out and broken.jpg is listed, by its extension. Dir1 selects the temporary
// folder's own name and lists sub last.
TEST_F(PictureChoice, FileListShowsThePictureFilesSortedByName) {
  EXPECT_EQ(Names(File1()), QStringList({"A_port.BMP", "b_land.png", "broken.jpg"}));
  EXPECT_EQ(Dir1()->currentItem()->text(), QDir(dir_.path()).dirName());
  EXPECT_EQ(Names(Dir1()).last(), "sub");
}

// A double-click on sub shows its one picture. A double-click on the parent's name returns to the
// parent. Neither changes the process's current directory.
TEST_F(PictureChoice, DoubleClicksOpenASubfolderAndItsParent) {
  const QString before = QDir::currentPath();
  Click(Dir1(), "sub", true);
  EXPECT_EQ(Names(File1()), QStringList({"c.jpg"}));
  Click(Dir1(), QDir(dir_.path()).dirName(), true);
  EXPECT_EQ(Names(File1()), QStringList({"A_port.BMP", "b_land.png", "broken.jpg"}));
  EXPECT_EQ(QDir::currentPath(), before);  // saves still go to the process's folder
}

// The 40x30 picture fills the preview: a corner, the middle and the far corner all show its
// colour.
TEST_F(PictureChoice, ClickOnAFileShowsItsSizePreviewAndSizedPad) {
  Click(File1(), "b_land.png");
  EXPECT_TRUE(win_.messages.empty());
  EXPECT_EQ(Box("Text2"), "40");
  EXPECT_EQ(Box("Text3"), "30");
  EXPECT_EQ(win_.session.st.FileName, "b_land.png");
  const QImage preview = win_.Find("Image1")->grab().toImage();
  for (const QPoint p : {QPoint(1, 1), QPoint(108, 80), QPoint(215, 159)}) {
    EXPECT_EQ(preview.pixel(p) & 0xFFFFFF, qRgb(200, 40, 10) & 0xFFFFFF);
  }
  EXPECT_EQ(win_.Find("Picture4")->size(), QSize(516, 383));  // 0.75 x 510 = 382.5
}

// A save into the listed folder adds the new file to File1, while the highlight stays on the photo
// that was painted.
TEST_F(PictureChoice, ASavedPaintingAppearsInTheFileListWithThePictureStillSelected) {
  win_.session.saveFolder = dir_.path().toStdString();
  Click(File1(), "b_land.png");
  for (const char* button : {"Command2", "Command6"}) {
    QTest::mouseClick(win_.Find(button), Qt::LeftButton);
  }
  ASSERT_TRUE(win_.messages.empty());
  EXPECT_EQ(Names(File1()),
            QStringList({"A_port.BMP", "b_land.png", "broken.jpg", "NB5b_land 1.BMP"}));
  ASSERT_NE(File1()->currentItem(), nullptr);
  EXPECT_EQ(File1()->currentItem()->text(), "b_land.png");
}

// The preview is grabbed inside the sink, so it shows what was on screen while the portrait
// message was up: already the blue picture. The 30x40 size still reaches Text2 and Text3.
TEST_F(PictureChoice, PortraitPictureWarnsWithThePreviewShownAndIsChosen) {
  QRgb previewAtMessage = 0;
  win_.services.SetMessageSink([&](const std::string& m) {
    win_.messages.push_back(m);
    previewAtMessage = win_.Find("Image1")->grab().toImage().pixel(100, 80);
  });
  Click(File1(), "A_port.BMP");
  EXPECT_EQ(win_.messages, std::vector<std::string>{kPortrait});
  EXPECT_EQ(previewAtMessage & 0xFFFFFF, qRgb(10, 90, 220) & 0xFFFFFF);
  EXPECT_EQ(Box("Text2"), "30");
  EXPECT_EQ(Box("Text3"), "40");
}

// A good choice is followed by a broken one: one message, and the boxes and FileName keep the good
// picture.
TEST_F(PictureChoice, UnreadablePictureShowsTheMessageAndKeepsThePicture) {
  Click(File1(), "b_land.png");
  Click(File1(), "broken.jpg");
  ASSERT_EQ(win_.messages.size(), 1u);
  // rfind from position 0 can match only at index 0, so 0 means the message starts with
  // kCannotRead.
  EXPECT_EQ(win_.messages[0].rfind(kCannotRead, 0), 0u) << win_.messages[0];
  EXPECT_EQ(Box("Text2"), "40");
  EXPECT_EQ(win_.session.st.FileName, "b_land.png");
}

// OpenPhoto moves Dir1 to the photo's folder and selects it in File1. A drop of a file URL does
// the same. A missing path gives the cannot-read message.
TEST_F(PictureChoice, PhotoFromTheCommandLineOrADropIsChosenInItsFolder) {
  win_.form->OpenPhoto(Path("sub/c.jpg"));
  EXPECT_EQ(Dir1()->currentItem()->text(), "sub");
  EXPECT_EQ(File1()->currentItem()->text(), "c.jpg");
  EXPECT_EQ(Box("Text2"), "64");

  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(Path("b_land.png"))});
  // A drop reaches the widget that accepted the drag's entry.
  QDragEnterEvent enter(QPoint(500, 300), Qt::CopyAction, &mime, Qt::LeftButton, {});
  // The drag-enter must be accepted before the drop is sent, because a drop reaches the widget
  // that accepted it.
  QCoreApplication::sendEvent(win_.form.get(), &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(500, 300), Qt::CopyAction, &mime, Qt::LeftButton, {});
  QCoreApplication::sendEvent(win_.form.get(), &drop);
  EXPECT_EQ(File1()->currentItem()->text(), "b_land.png");
  EXPECT_EQ(Box("Text2"), "40");
  EXPECT_TRUE(win_.messages.empty());

  win_.form->OpenPhoto(Path("missing.jpg"));
  ASSERT_EQ(win_.messages.size(), 1u);
  EXPECT_EQ(win_.messages[0].rfind(kCannotRead, 0), 0u);
}

// Inside the portrait message, a click on b_land.png and on Command7 are made. Neither may act:
// Text2 keeps the portrait's 30, there is only one message, and no Form2 window opens.
TEST_F(PictureChoice, ClicksWhileAHandlerRunsAreDropped) {
  // The portrait message comes in the middle of the choice; click around meanwhile.
  win_.services.SetMessageSink([this](const std::string& m) {
    win_.messages.push_back(m);
    Click(File1(), "b_land.png");
    QTest::mouseClick(win_.Find("Command7"), Qt::LeftButton);
  });
  Click(File1(), "A_port.BMP");
  EXPECT_EQ(win_.messages.size(), 1u);
  EXPECT_EQ(Box("Text2"), "30");
  for (QWidget* w : QApplication::topLevelWidgets()) {
    EXPECT_NE(w->objectName(), "Form2") << "the manual opened during a choice";
  }
}

// The texts of the selected items, which are the list's highlight.
QStringList Highlighted(const QListWidget* list) {
  QStringList names;
  for (const QListWidgetItem* item : list->selectedItems()) names.append(item->text());
  return names;
}

// Nothing is highlighted before the first choice. A refused file leaves the highlight on the photo
// still loaded.
TEST_F(PictureChoice, TheHighlightShowsTheLoadedPhotoAfterARefusedChoice) {
  EXPECT_TRUE(Highlighted(File1()).isEmpty());
  Click(File1(), "b_land.png");
  EXPECT_EQ(Highlighted(File1()), QStringList{"b_land.png"});
  Click(File1(), "broken.jpg");
  ASSERT_EQ(win_.messages.size(), 1u);
  EXPECT_EQ(Highlighted(File1()), QStringList{"b_land.png"});
  EXPECT_EQ(win_.session.st.FileName, "b_land.png");
}

// The highlight is on the loaded photo only while File1 lists that photo's folder. It comes back
// when the folder is shown again.
TEST_F(PictureChoice, TheHighlightFollowsTheLoadedPhotoThroughFolders) {
  win_.form->OpenPhoto(Path("sub/c.jpg"));
  EXPECT_EQ(Highlighted(File1()), QStringList{"c.jpg"});
  Dir1()->SetPath(dir_.path());
  EXPECT_TRUE(Highlighted(File1()).isEmpty());  // the loaded photo is not in this folder
  Dir1()->SetPath(Path("sub"));
  EXPECT_EQ(Highlighted(File1()), QStringList{"c.jpg"});
}

// c_last.png is added and the list refreshed, giving four entries. Down from b_land.png reaches
// broken.jpg, which is refused and leaves the highlight where it was. The next Down steps on from
// broken.jpg to c_last.png. Home chooses the first entry.
TEST_F(PictureChoice, MovingThroughTheListWithTheKeyboardChoosesAndStepsPastARefusedFile) {
  ASSERT_TRUE(WritePicture(Path("c_last.png"), 64, 48, Qt::blue));
  static_cast<ui::FileList*>(File1())->Refresh();
  Click(File1(), "b_land.png");
  File1()->setFocus();
  QTest::keyClick(File1(), Qt::Key_Down);  // broken.jpg: refused
  ASSERT_EQ(win_.messages.size(), 1u);
  EXPECT_EQ(Highlighted(File1()), QStringList{"b_land.png"});
  QTest::keyClick(File1(), Qt::Key_Down);  // on from the refused file
  EXPECT_EQ(win_.session.st.FileName, "c_last.png");
  EXPECT_EQ(Box("Text2"), "64");
  EXPECT_EQ(Highlighted(File1()), QStringList{"c_last.png"});
  QTest::keyClick(File1(), Qt::Key_Home);
  EXPECT_EQ(win_.session.st.FileName, "A_port.BMP");
  EXPECT_EQ(Highlighted(File1()), QStringList{"A_port.BMP"});
}

TEST_F(PictureChoice, ANameThatIsNotUtf8IsListedAndOpens) {
  // The name holds bytes that are not valid UTF-8, so it can exist only as raw bytes. It is made
  // by std::rename, since a QString path cannot carry it.
  const QByteArray raw = QFile::encodeName(dir_.path()) + "/caf\xe9 \xff.png";
  ASSERT_TRUE(WritePicture(Path("tmp.png"), 40, 30, Qt::red));
  ASSERT_EQ(std::rename(QFile::encodeName(Path("tmp.png")).constData(), raw.constData()), 0);
  static_cast<ui::FileList*>(File1())->Refresh();
  // Four entries: the three pictures and the renamed one, since tmp.png no longer exists.
  ASSERT_EQ(File1()->count(), 4);
  QListWidgetItem* odd = nullptr;
  for (int i = 0; i < File1()->count(); ++i) {
    // The item is found by its native bytes, not its display text, which cannot reproduce those
    // bytes.
    if (ui::FileList::NativeName(File1()->item(i)) == "caf\xe9 \xff.png") odd = File1()->item(i);
  }
  ASSERT_NE(odd, nullptr);
  QTest::mouseClick(File1()->viewport(), Qt::LeftButton, {}, File1()->visualItemRect(odd).center());
  EXPECT_TRUE(win_.messages.empty());
  EXPECT_EQ(win_.session.st.FileName, "caf\xe9 \xff.png");
  EXPECT_EQ(Box("Text2"), "40");
  EXPECT_EQ(File1()->selectedItems(), QList<QListWidgetItem*>{odd});

  // And from the command line, by its bytes.
  Click(File1(), "b_land.png");
  // After moving away to b_land.png, the raw bytes given to OpenPhotoFile must reach the same file
  // and reselect its item.
  win_.form->OpenPhotoFile(raw);
  EXPECT_TRUE(win_.messages.empty());
  EXPECT_EQ(win_.session.st.FileName, "caf\xe9 \xff.png");
  EXPECT_EQ(File1()->selectedItems(), QList<QListWidgetItem*>{odd});
}

// A folder whose native name is not valid UTF-8 is listed under its decodeName form, before sub.
// Opening it by double-click keeps the raw bytes in NativePath and in pictureFolder. Opening it
// through OpenPhotoFile does the same, and its parent entry leads back.
TEST_F(PictureChoice, AFolderWhoseNameIsNotUtf8IsListedAndOpens) {
  const QByteArray raw = QFile::encodeName(dir_.path()) + "/alb\xfem";
  ASSERT_TRUE(QDir(dir_.path()).mkdir("tmp"));
  ASSERT_TRUE(WritePicture(Path("tmp/inside.png"), 40, 30, Qt::red));
  ASSERT_EQ(std::rename(QFile::encodeName(Path("tmp")).constData(), raw.constData()), 0);
  ASSERT_TRUE(Dir1()->SetPath(dir_.path()));
  const QString shown = QFile::decodeName("alb\xfem");
  EXPECT_EQ(Names(Dir1()).mid(Names(Dir1()).size() - 2), QStringList({shown, "sub"}));
  Click(Dir1(), shown, true);
  EXPECT_EQ(Dir1()->NativePath(), raw);
  EXPECT_EQ(Dir1()->currentItem()->text(), shown);
  ASSERT_EQ(Names(File1()), QStringList{"inside.png"});
  Click(File1(), "inside.png");
  EXPECT_TRUE(win_.messages.empty());
  EXPECT_EQ(win_.session.pictureFolder, raw.toStdString());
  EXPECT_EQ(Box("Text2"), "40");
  EXPECT_EQ(Highlighted(File1()), QStringList{"inside.png"});

  // From the command line too, and back up through its parent.
  win_.form->OpenPhotoFile(QFile::encodeName(Path("b_land.png")));
  win_.form->OpenPhotoFile(raw + "/inside.png");
  EXPECT_EQ(Dir1()->NativePath(), raw);
  EXPECT_EQ(Highlighted(File1()), QStringList{"inside.png"});
  Click(Dir1(), QDir(dir_.path()).dirName(), true);
  EXPECT_EQ(Dir1()->Path(), QDir(dir_.path()).absolutePath());
  std::error_code ec;  // QTemporaryDir cannot remove what it cannot name
  std::filesystem::remove_all(raw.toStdString(), ec);
}

// The window is activated so its Ctrl+O shortcut fires. The zero-delay timer acts inside the modal
// file dialog: it selects sub/c.jpg and calls the dialog's accept slot by name, so the key click
// returns.
TEST_F(PictureChoice, CtrlOChoosesAPhotoFromTheFileDialogAndMovesTheLists) {
  win_.form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(win_.form.get()));
  bool dialogSeen = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    dialogSeen = true;
    dialog->selectFile(Path("sub/c.jpg"));
    QMetaObject::invokeMethod(dialog, "accept");
  });
  QTest::keyClick(win_.form.get(), Qt::Key_O, Qt::ControlModifier);
  ASSERT_TRUE(dialogSeen);
  EXPECT_EQ(Dir1()->currentItem()->text(), "sub");
  EXPECT_EQ(Highlighted(File1()), QStringList{"c.jpg"});
  EXPECT_EQ(Box("Text2"), "64");
  EXPECT_EQ(win_.session.st.FileName, "c.jpg");
}

}  // namespace
}  // namespace nb::test
