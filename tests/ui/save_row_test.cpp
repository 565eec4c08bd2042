// The third row of the free band: the save folder, PNG, a save that finds its folder unwritable,
// and the additions remembered from one start to the next.
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <set>

#include "ui/saved_path.h"
#include "ui_test_support.h"

namespace nb::test {
namespace {

// Lists every entry of the folder, hidden ones included but not "." and "..", so a test sees
// anything a save left behind, whatever its name.
QStringList Entries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

/// The action of the save row's menu with this caption, triggered.
void TriggerSaveMenu(Window& win, const char* caption) {
  // Set by the menu hook below. The check at the end only passes if the hook ran before sendEvent
  // returned; a caption that matches no action leaves it false.
  bool found = false;
  win.form->SetMenuHook([&](QMenu* menu) {
    for (QAction* a : menu->actions()) {
      // Captions must match the whole text. Every action that matches is triggered, not only the
      // first.
      if (a->text() == QString::fromUtf8(caption)) {
        found = true;
        a->trigger();
      }
    }
  });
  // The right click goes to the SavedPath row at its centre, with both the local and the global
  // position filled in.
  auto* row = win.Find<ui::SavedPath>("SavedPath");
  QContextMenuEvent menu(QContextMenuEvent::Mouse, row->rect().center(),
                         row->mapToGlobal(row->rect().center()));
  QApplication::sendEvent(row, &menu);
  // Cleared so later menus of the same window do not reach this lambda, whose captures go out of
  // scope when the function returns.
  win.form->SetMenuHook({});
  EXPECT_TRUE(found) << caption;
}

TEST(SaveRow, ShowsTheSaveFolderUntilTheFirstSave) {
  Window win;
  auto* row = win.Find<ui::SavedPath>("SavedPath");
  EXPECT_TRUE(row->isVisible());
  // Pins the row's exact place and size in the free band.
  EXPECT_EQ(row->geometry(), QRect(776, 114, 233, 24));
  // A fresh window saves into the current folder, and the tooltip shows it as an absolute path.
  const QString folder = QDir::currentPath();
  // Only the text before the first full-width "（" is compared; what follows it is left unchecked.
  EXPECT_EQ(row->toolTip().section(QString::fromUtf8("（"), 0, 0),
            QString::fromUtf8("保存先：") + folder);
  EXPECT_TRUE(row->Path().isEmpty());
}

TEST(SaveRow, AnUnwritableFolderOffersTheFolderDialogOnceAndSavesThePaintingThere) {
  struct Case {
    const char* button;
    bool choose;  // a folder, or a cancel
  } cases[] = {{"Command6", true}, {"Command9", true}, {"Command6", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + (c.choose ? " chosen" : " cancelled"));
    QTemporaryDir dir, chosen;
    ASSERT_TRUE(WritePicture(dir.filePath("photo.png"), 40, 30, Qt::darkCyan));
    ASSERT_TRUE(QFile(dir.filePath("file")).open(QIODevice::WriteOnly));
    Window win;
    // Under a file: no folder can be there, whoever runs the test.
    win.session.saveFolder = QFile::encodeName(dir.filePath("file/sub")).toStdString();
    // Counts how often the folder dialog is asked for. It must stay at 1 through both saves of a
    // case.
    int asked = 0;
    win.form->SetFolderHook([&] {
      ++asked;
      return c.choose ? chosen.path() : QString();
    });
    win.form->OpenPhoto(dir.filePath("photo.png"));
    // Command2 draws the lines first, so there is a painting to save.
    QTest::mouseClick(win.Find("Command2"), Qt::LeftButton);
    QTest::mouseClick(win.Find(c.button), Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(win.messages.size(), 1u);
    // rfind with position 0 is a prefix test: the message must begin with kCannotSave.
    EXPECT_EQ(win.messages[0].rfind(kCannotSave, 0), 0u);
    EXPECT_NE(win.messages[0].find("file/sub"), std::string::npos) << "the path";
    auto* row = win.Find<ui::SavedPath>("SavedPath");
    // On a cancel nothing is written, the row keeps no path and SaveCount stays 0. The second save
    // is skipped.
    if (!c.choose) {
      EXPECT_TRUE(Entries(chosen.path()).isEmpty());
      EXPECT_TRUE(row->Path().isEmpty());
      EXPECT_EQ(win.session.st.SaveCount, 0);
      continue;
    }
    const QStringList saved = Entries(chosen.path());
    ASSERT_EQ(saved.size(), 1);
    // The name is the button's prefix ("NB5" for Command6, "NB1" for Command9), then the photo's
    // base name, the count 1 and ".BMP".
    EXPECT_EQ(saved[0], std::string(c.button) == "Command6" ? "NB5photo 1.BMP" : "NB1photo 1.BMP");
    EXPECT_EQ(row->Path(), QDir(chosen.path()).filePath(saved[0]));
    // The next save goes there too, without a question.
    QTest::mouseClick(win.Find("Command2"), Qt::LeftButton);
    QTest::mouseClick(win.Find("Command6"), Qt::LeftButton);
    // The chosen folder has replaced the unwritable one, so the second save lands there without a
    // new question, and the folder holds two files.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Entries(chosen.path()).size(), 2);
  }
}

/// The save folder dialogs shown meanwhile, each cancelled once it has listed its folder.
class FolderDialogs : public QObject {
 public:
  // An application-wide filter also sees dialogs created after this point. The destructor removes
  // it so it never outlives the object.
  FolderDialogs() { App().installEventFilter(this); }
  ~FolderDialogs() override { App().removeEventFilter(this); }
  std::vector<QString> starts;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* dialog = qobject_cast<QFileDialog*>(watched);
    // Reacts only to the Show event of a QFileDialog. It always returns false, so every event is
    // still handled normally.
    if (!dialog || event->type() != QEvent::Show) return false;
    const QString start = dialog->directory().absolutePath();
    starts.push_back(start);
    // The dialog is rejected only once its model reports the start folder as loaded. That way the
    // listing has really happened, and any file it read shows up in FileReads.
    connect(dialog->findChild<QFileSystemModel*>(), &QFileSystemModel::directoryLoaded, dialog,
            [dialog, start](const QString& path) {
              if (path == start) dialog->reject();
            });
    // Only should the folder never be listed.
    QTimer::singleShot(20000, dialog, [dialog] {
      ADD_FAILURE() << "the dialog never listed its folder";
      dialog->reject();
    });
    return false;
  }
};

/// The names of the files in a folder that were opened or read while it was watched.
class FileReads {
 public:
  // Non-blocking, so the read loop in Names() stops once the events are drained instead of waiting
  // for more.
  explicit FileReads(const QString& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    // IN_OPEN and IN_ACCESS on the folder report the opens and reads of the entries inside it,
    // each event carrying the entry's name.
    inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_OPEN | IN_ACCESS);
  }
  ~FileReads() { ::close(fd_); }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    alignas(inotify_event) char buffer[4096];
    // Reads until read returns 0 or -1; on this non-blocking descriptor, -1 with EAGAIN means
    // nothing is left.
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      // One buffer can hold several events of different lengths. Each event is the header plus
      // e->len bytes of name.
      for (char* at = buffer; at < buffer + n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(at);
        // Events about the watched folder itself carry no name (len 0), and opens of "sub" carry
        // IN_ISDIR. Both are skipped, so only files count; opening "notes" would add "notes".
        if (e->len > 0 && !(e->mask & IN_ISDIR)) names.insert(e->name);
        at += sizeof(inotify_event) + e->len;
      }
    }
    return names;
  }

 private:
  int fd_;
};

// The folder dialog after a save that could not be written starts where a folder can be chosen:
// the photo's folder, else the home folder. Like the menu's, it reads no file of the folder it
// lists (their icons would be guessed from their contents, and some files block for ever).
TEST(SaveRow, TheFolderDialogStartsAtThePhotosFolderAfterAFailedSaveAndReadsNoFile) {
  enum class Ask { kMenu, kSaveElsewhere, kSaveInThePhotosFolderGone };
  const struct {
    const char* what;
    Ask ask;
  } cases[] = {{"the menu", Ask::kMenu},
               {"a failed save elsewhere", Ask::kSaveElsewhere},
               {"a failed save in the photo's folder, gone", Ask::kSaveInThePhotosFolderGone}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir photos, elsewhere;
    ASSERT_TRUE(WritePicture(photos.filePath("photo.png"), 40, 30, Qt::darkCyan));
    QFile notes(photos.filePath("notes"));  // a name that says nothing of what is inside
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly) && notes.write("plain words\n") > 0);
    notes.close();
    // A subfolder, so the dialog has a folder to list besides the files. Its own events are
    // filtered out by IN_ISDIR.
    ASSERT_TRUE(QDir(photos.path()).mkdir("sub"));
    // "file" is a plain file, so elsewhere/file/sub can never be created and the save there fails.
    ASSERT_TRUE(QFile(elsewhere.filePath("file")).open(QIODevice::WriteOnly));
    Window win;
    win.session.saveFolder =
        QFile::encodeName(c.ask == Ask::kSaveElsewhere ? elsewhere.filePath("file/sub")
                                                       : photos.path())
            .toStdString();
    win.form->OpenPhoto(photos.filePath("photo.png"));
    QTest::mouseClick(win.Find("Command2"), Qt::LeftButton);
    // Removed after the lines were drawn, so the save into the photo's folder fails because the
    // folder is gone.
    if (c.ask == Ask::kSaveInThePhotosFolderGone) {
      ASSERT_TRUE(QDir(photos.path()).removeRecursively());
    }
    // The watch starts after the photo was opened and drawn, so those reads are not counted.
    FileReads reads(photos.path());
    FolderDialogs dialogs;
    if (c.ask == Ask::kMenu) {
      TriggerSaveMenu(win, "保存先を選ぶ…");
    } else {
      QTest::mouseClick(win.Find("Command6"), Qt::LeftButton);
      ASSERT_EQ(win.messages.size(), 1u);
      EXPECT_EQ(win.messages[0].rfind(kCannotSave, 0), 0u);
    }
    // With the photo's folder gone, the dialog starts in the home folder; in every other case it
    // starts in the photo's folder.
    const QString expected =
        c.ask == Ask::kSaveInThePhotosFolderGone ? QDir::homePath() : photos.path();
    // Exactly one dialog is shown, in each case.
    EXPECT_EQ(dialogs.starts, std::vector<QString>{expected});
    EXPECT_EQ(reads.Names(), std::set<std::string>{});
  }
}

TEST(SaveRow, TheMenuChoosesTheFolderAndPng) {
  QTemporaryDir dir, chosen;
  ASSERT_TRUE(WritePicture(dir.filePath("photo.png"), 40, 30, Qt::darkCyan));
  Window win;
  // The hook stands in for the folder dialog and always returns `chosen`.
  win.form->SetFolderHook([&] { return chosen.path(); });
  TriggerSaveMenu(win, "保存先を選ぶ…");
  auto* row = win.Find<ui::SavedPath>("SavedPath");
  EXPECT_EQ(row->text(), QString::fromUtf8("保存先：") + chosen.path());
  // Switches the writer to PNG before the save, so the save writes ".png" instead of ".BMP".
  TriggerSaveMenu(win, "PNG で保存");
  win.form->OpenPhoto(dir.filePath("photo.png"));
  QTest::mouseClick(win.Find("Command2"), Qt::LeftButton);
  QTest::mouseClick(win.Find("Command6"), Qt::LeftButton);
  EXPECT_EQ(Entries(chosen.path()), QStringList{"NB5photo 1.png"});
  EXPECT_EQ(row->Path(), QDir(chosen.path()).filePath("NB5photo 1.png"));
  // The saved file must load as an image with a real width.
  EXPECT_TRUE(QImage(row->Path()).width() > 0);
}

TEST(RememberedSettings, ComeBackAtTheNextStartAndAFirstStartIsTheUsualOne) {
  // While this FreshConfig is alive, each Window skips making its own, so both windows share one
  // configuration folder.
  FreshConfig config;
  QTemporaryDir chosen;
  {
    // The first window is destroyed at the closing brace, before the second is made.
    Window first;
    EXPECT_EQ(first.Find<QComboBox>("RenderWidth")->currentData().toInt(), 1024);
    EXPECT_FALSE(first.Find<QCheckBox>("Upright")->isChecked());
    EXPECT_FALSE(first.Find<QCheckBox>("Record")->isChecked());
    EXPECT_FALSE(first.Find<QCheckBox>("PhotoShape")->isChecked());
    // A first start saves into ".".
    EXPECT_EQ(first.session.saveFolder, ".");
    first.form->SetFolderHook([&] { return chosen.path(); });
    TriggerSaveMenu(first, "保存先を選ぶ…");
    TriggerSaveMenu(first, "PNG で保存");
    auto* widths = first.Find<QComboBox>("RenderWidth");
    widths->setCurrentIndex(widths->findData(2048));
    first.Find<QCheckBox>("Upright")->setChecked(true);
    first.Find<QCheckBox>("Record")->setChecked(true);
    first.Find<QCheckBox>("PhotoShape")->setChecked(true);
  }
  Window second;
  EXPECT_EQ(second.Find<QComboBox>("RenderWidth")->currentData().toInt(), 2048);
  EXPECT_EQ(second.session.renderWidth, 2048);
  EXPECT_TRUE(second.Find<QCheckBox>("Upright")->isChecked());
  EXPECT_TRUE(second.session.upright);
  EXPECT_TRUE(second.Find<QCheckBox>("Record")->isChecked());
  EXPECT_TRUE(second.Find<QCheckBox>("PhotoShape")->isChecked());
  EXPECT_TRUE(second.session.photoShape);
  // Compared as paths, since saveFolder is a std::filesystem::path.
  EXPECT_EQ(second.session.saveFolder, std::filesystem::path(chosen.path().toStdString()));
  ASSERT_NE(second.session.writer, nullptr);
  EXPECT_EQ(second.session.writer->Extension(), ".png");
  EXPECT_TRUE(second.messages.empty());
}

TEST(RememberedSettings, AFolderGoneOrUnwritableFallsBackToTheCurrentFolderSilently) {
  FreshConfig config;
  QTemporaryDir dir;
  ASSERT_TRUE(QFile(dir.filePath("file")).open(QIODevice::WriteOnly));
  // Two bad remembered folders: one that does not exist, and one that is a plain file.
  for (const QString& folder : {dir.filePath("gone"), dir.filePath("file")}) {
    SCOPED_TRACE(folder.toStdString());
    {
      // Scoped so that QSettings is destroyed, and its value written, before the window reads the
      // file.
      QSettings settings(ui::Form1::SettingsFile(), QSettings::IniFormat);
      settings.setValue("save/folder", folder);
    }
    Window win;
    // Either folder falls back to "." and shows no message.
    EXPECT_EQ(win.session.saveFolder, ".");
    EXPECT_TRUE(win.messages.empty());
    EXPECT_TRUE(win.Find<ui::SavedPath>("SavedPath")
                    ->toolTip()
                    .startsWith(QString::fromUtf8("保存先：") + QDir::currentPath() +
                                QString::fromUtf8("（")));
  }
}

// A hand-edited or damaged settings file: a value that does not parse is the start value.
TEST(RememberedSettings, ValuesThatDoNotParseAreTheStartValues) {
  const struct {
    const char* file;
    int width;  // 0: the photo's width
    bool png, upright;
  } cases[] = {
      {"[render]\nwidth=abc\n", 1024, false, false},
      {"[render]\nwidth=2048x\n", 1024, false, false},
      {"[render]\nwidth=\n", 1024, false, false},
      {"[render]\nwidth=777\n", 1024, false, false},
      {"[render]\nwidth=2048\n", 2048, false, false},
      {"[render]\nwidth=0\n", 0, false, false},
      {"[save]\npng=abc\n", 1024, false, false},
      {"[save]\npng=true\n", 1024, true, false},
      {"[render]\nupright=yes\n", 1024, false, false},
      {"[render]\nupright=true\n", 1024, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // A new configuration for each case, so no value leaks from one case into the next.
    FreshConfig config;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(ui::Form1::SettingsFile()).path()));
    QFile file(ui::Form1::SettingsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(c.file) > 0);
    file.close();
    Window win;
    EXPECT_EQ(win.Find<QComboBox>("RenderWidth")->currentData().toInt(), c.width);
    // A writer exists only when png parsed as true.
    EXPECT_EQ(win.session.writer != nullptr, c.png);
    EXPECT_EQ(win.Find<QCheckBox>("Upright")->isChecked(), c.upright);
    EXPECT_TRUE(win.messages.empty());
  }
}

// A FIFO would block the window before it appears, waiting for a writer.
TEST(RememberedSettings, ASettingsFileThatIsNotAFileIsLeftAloneWithOneLine) {
  for (const bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "a folder");
    FreshConfig config;
    const QString path = ui::Form1::SettingsFile();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    // Puts a FIFO or a folder exactly where the settings file belongs.
    ASSERT_TRUE(fifo ? ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0
                     : QDir().mkdir(path));
    // Captures stderr to check the single line the window prints.
    testing::internal::CaptureStderr();
    {
      Window win;
      EXPECT_EQ(win.Find<QComboBox>("RenderWidth")->currentData().toInt(), 1024);
      auto* widths = win.Find<QComboBox>("RenderWidth");
      widths->setCurrentIndex(widths->findData(2048));  // remembered nowhere
      EXPECT_TRUE(win.messages.empty());
    }
    // Exactly one line, naming the path.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "nubaros: " + QFile::encodeName(path).toStdString() +
                  " is not a file; settings are not remembered\n");
    const QFileInfo after(path);
    // Afterwards the path is still the FIFO or folder; it was not replaced by a file.
    EXPECT_EQ(after.isDir(), !fifo);
    EXPECT_EQ(after.isFile(), false);
  }
}

}  // namespace
}  // namespace nb::test
