// Settings that travel, in the window: presets from the shortcuts and the control area's menu,
// and the settings of a dropped painting.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "io/png_with_text.h"
#include "io/png_writer.h"
#include "settings/control_values.h"
#include "settings/like.h"
#include "settings/preset.h"
#include "ui_test_support.h"

namespace nb::test {
namespace {

// The modifiers every preset shortcut here uses.
constexpr Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// Turns a QString path into a filesystem path through its native bytes, the same way the program
// names files.
std::filesystem::path PathOf(const QString& path) {
  return std::filesystem::path(QFile::encodeName(path).toStdString());
}

class PresetsWindow : public ::testing::Test {
 protected:
  // The hook stands in for the file dialog. It records true for a save and false for an open, and
  // returns answer_; an empty answer_ acts as a cancel.
  void SetUp() override {
    // The shortcuts are the active window's.
    win_.form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(win_.form.get()));
    win_.form->SetFileNameHook([this](bool save) {
      asked_.push_back(save);
      return answer_;
    });
  }
  QScrollBar* Slider(const char* name) { return win_.Find<QScrollBar>(name); }
  QLineEdit* Box(const char* name) { return win_.Find<QLineEdit>(name); }
  // Sends the key with Ctrl+Shift to the form, whose shortcuts need it active.
  void Key(Qt::Key key) { QTest::keyClick(win_.form.get(), key, kCtrlShift); }

  QTemporaryDir dir_;
  Window win_;
  QString answer_;
  std::vector<bool> asked_;
};

// HScroll3 is set to 40, "7" is typed into Text1 away from its slider, and Combo1 gets new text.
// Width, upright, shape and pad brush are then filled in from the window's own state, not the
// panel. RunStartUp resets the controls, and Ctrl+Shift+O restores every one of them, including
// the typed box.
TEST_F(PresetsWindow, CtrlShiftSSavesTheSettingsAndCtrlShiftOBringsThemBack) {
  Slider("HScroll3")->setValue(40);
  QTest::keyClicks(Box("Text1"), "7");  // a box typed away from its slider
  win_.Find<QComboBox>("Combo1")->setEditText(QString::fromUtf8("加減"));
  answer_ = dir_.filePath("mine.json");
  Key(Qt::Key_S);
  ASSERT_EQ(asked_, std::vector<bool>{true});
  const Result<settings::Preset> saved = settings::ReadPreset(PathOf(answer_));
  ASSERT_TRUE(saved.ok()) << saved.status().reason();
  settings::Preset expected = settings::PresetFromPanel(win_.session.panel);
  expected.width = "1024";
  expected.upright = false;
  expected.photoShape = false;
  expected.padBrush = false;
  EXPECT_EQ(saved.value(), expected);

  const QString typed = Box("Text1")->text();
  win_.form->RunStartUp();
  ASSERT_EQ(Slider("HScroll3")->value(), 85);
  Key(Qt::Key_O);
  EXPECT_EQ(asked_, (std::vector<bool>{true, false}));
  EXPECT_EQ(Slider("HScroll3")->value(), 40);
  EXPECT_EQ(Box("Text5")->text(), "40");
  EXPECT_EQ(Box("Text1")->text(), typed);
  EXPECT_EQ(win_.Find<QComboBox>("Combo1")->currentText(), QString::fromUtf8("加減"));
  EXPECT_TRUE(win_.messages.empty());
}

// The width list and the upright and shape boxes change the painting as the controls do.
TEST_F(PresetsWindow, APresetCarriesThePaintedWidthAndTheUprightAndShapeBoxes) {
  // The width, upright box and shape box are saved as chosen, then changed away and brought back
  // by the preset, in the session as well as in the controls.
  auto* widths = win_.Find<QComboBox>("RenderWidth");
  auto* upright = win_.Find<QCheckBox>("Upright");
  auto* shape = win_.Find<QCheckBox>("PhotoShape");
  widths->setCurrentIndex(widths->findText("2048"));
  upright->setChecked(true);
  shape->setChecked(true);
  answer_ = dir_.filePath("mine.json");
  Key(Qt::Key_S);
  const Result<settings::Preset> saved = settings::ReadPreset(PathOf(answer_));
  ASSERT_TRUE(saved.ok()) << saved.status().reason();
  EXPECT_EQ(saved->width, "2048");
  EXPECT_EQ(saved->upright, true);
  EXPECT_EQ(saved->photoShape, true);

  widths->setCurrentIndex(widths->findText("1024"));
  upright->setChecked(false);
  shape->setChecked(false);
  Key(Qt::Key_O);
  EXPECT_EQ(widths->currentText(), "2048");
  EXPECT_EQ(win_.session.renderWidth, 2048);
  EXPECT_TRUE(upright->isChecked());
  EXPECT_TRUE(shape->isChecked());
  EXPECT_TRUE(win_.session.upright);
  EXPECT_TRUE(win_.session.photoShape);
  EXPECT_TRUE(win_.messages.empty());
}

// A preset that turns the chosen photo or keeps its shape chooses it again, as ticking the box
// does, behind the same question when a painting would be lost; "no" loads nothing of it.
TEST_F(PresetsWindow, APresetThatChangesTheShapeChoosesThePhotoAgainBehindTheQuestion) {
  // The hook answers each question with yes, which the test sets before each load.
  std::vector<QString> questions;
  bool yes = false;
  win_.form->SetAskHook([&](const QString& q) {
    questions.push_back(q);
    return yes;
  });
  // One case per photo size and preset. questions is the count asked at the first load, aspect is
  // the session's Aspect() once the preset is applied, and turned is whether the photo ends up
  // turned.
  struct Case {
    const char* what;
    int w, h;
    const char* json;
    bool painted;
    size_t questions;  // asked at the first load
    double aspect;     // once loaded
    bool turned;
  } const cases[] = {
      {"shape, painted", 60, 60, R"({"version": 1, "shape": "photo", "sliders": {"HScroll3": 40}})",
       true, 1, 1, false},
      {"upright, painted", 40, 50,
       R"({"version": 1, "upright": true, "sliders": {"HScroll3": 40}})", true, 1, 0.75, true},
      {"shape, nothing painted", 40, 50,
       R"({"version": 1, "shape": "photo", "sliders": {"HScroll3": 40}})", false, 0, 1.25, false},
      {"landscape, turned for nothing", 80, 60,
       R"({"version": 1, "upright": true, "shape": "photo", "sliders": {"HScroll3": 40}})", true, 0,
       0.75, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both boxes are unticked before each case, so one case's ticks cannot carry into the next.
    win_.Find<QCheckBox>("Upright")->setChecked(false);
    win_.Find<QCheckBox>("PhotoShape")->setChecked(false);
    const QString photo = dir_.filePath(QString("p%1x%2.png").arg(c.w).arg(c.h));
    ASSERT_TRUE(WritePicture(photo, c.w, c.h, Qt::gray));
    win_.form->OpenPhoto(photo);
    // Command2 paints, making a painting that a new choice would lose.
    if (c.painted) QTest::mouseClick(win_.Find("Command2"), Qt::LeftButton);
    win_.messages.clear();
    questions.clear();
    answer_ = dir_.filePath("p.json");
    QFile f(answer_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(c.json);
    f.close();

    // The pad's version is kept to show that a "no" leaves the painting untouched.
    const uint64_t painting = win_.session.Picture4.Version();
    yes = false;
    Key(Qt::Key_O);
    ASSERT_EQ(questions.size(), c.questions);
    // After a "no", nothing of the preset is applied: the slider stays at 85, both boxes stay
    // unticked and the aspect stays 0.75. A second load answered "yes" then applies it, which
    // makes two questions in all.
    if (c.questions > 0) {
      EXPECT_EQ(Slider("HScroll3")->value(), 85);
      EXPECT_FALSE(win_.Find<QCheckBox>("PhotoShape")->isChecked());
      EXPECT_FALSE(win_.Find<QCheckBox>("Upright")->isChecked());
      EXPECT_DOUBLE_EQ(win_.session.Aspect(), 0.75);
      EXPECT_EQ(win_.session.Picture4.Version(), painting);
      yes = true;
      Key(Qt::Key_O);
      EXPECT_EQ(questions.size(), 2u);
    }
    EXPECT_DOUBLE_EQ(win_.session.Aspect(), c.aspect);
    EXPECT_EQ(win_.session.pictureTurned, c.turned);
    // Kept where the photo stays as it was.
    EXPECT_EQ(win_.session.PaintingUnsaved(), c.painted && c.questions == 0);
    EXPECT_EQ(Slider("HScroll3")->value(), 40);
    EXPECT_EQ(Box("Text5")->text(), "40");
  }
}

// Four faults: a newer version, a value out of range, an unknown box and a missing file. Each
// leaves the panel equal to before and gives one message that starts with kCannotReadPreset and a
// newline and names the culprit. The out-of-range case also carries a valid HScroll3, which must
// not be applied on its own.
TEST_F(PresetsWindow, AFaultyPresetChangesNothingAndSaysWhy) {
  struct Case {
    const char* what;
    const char* json;  // nullptr: no such file
    const char* reasonHas;
  } const cases[] = {
      {"newer", R"({"version": 99, "sliders": {"HScroll3": 10}})", "version"},
      {"out of range", R"({"version": 1, "sliders": {"HScroll3": 10, "HScroll14": 99}})",
       "HScroll14"},
      {"unknown control", R"({"version": 1, "boxes": {"Text99": "1"}})", "Text99"},
      {"missing", nullptr, "gone.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The missing case names a file that is never written.
    answer_ = dir_.filePath(c.json ? "bad.json" : "gone.json");
    if (c.json) {
      QFile f(answer_);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(c.json);
    }
    win_.messages.clear();
    const settings::Preset before = settings::PresetFromPanel(win_.session.panel);
    Key(Qt::Key_O);
    EXPECT_EQ(settings::PresetFromPanel(win_.session.panel), before);
    EXPECT_EQ(Slider("HScroll3")->value(), 85);
    ASSERT_EQ(win_.messages.size(), 1u);
    EXPECT_EQ(win_.messages[0].rfind(std::string(settings::kCannotReadPreset) + "\n", 0), 0u);
    EXPECT_NE(win_.messages[0].find(c.reasonHas), std::string::npos) << win_.messages[0];
  }
}

// A save into a folder that does not exist gives one message. An empty answer then cancels both a
// save and an open without a message, and the folder is left with no file at all.
TEST_F(PresetsWindow, ASaveThatFailsSaysSoAndACancelDoesNothing) {
  answer_ = dir_.filePath("no/such/folder/p.json");
  Key(Qt::Key_S);
  ASSERT_EQ(win_.messages.size(), 1u);
  EXPECT_EQ(win_.messages[0].rfind(std::string(settings::kCannotSavePreset) + "\n", 0), 0u);

  win_.messages.clear();
  answer_.clear();
  Key(Qt::Key_S);
  Key(Qt::Key_O);
  // Three questions: the failed save, the cancelled save and the cancelled open.
  EXPECT_EQ(asked_.size(), 3u);
  EXPECT_TRUE(win_.messages.empty());
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList());
}

TEST_F(PresetsWindow, TheControlAreasMenuOffersBothAndTheHelpPageInJapanese) {
  QStringList captions;
  // The timer fires inside the popup's own event loop. It records the captions and closes the
  // menu, so sendEvent returns.
  QTimer::singleShot(0, [&] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      for (QAction* a : menu->actions()) captions.append(a->text());
      menu->close();
    }
  });
  // A point 3 px below HScroll3, in the control area rather than on a control.
  const QPoint at = win_.Find("HScroll3")->geometry().bottomLeft() + QPoint(0, 3);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, win_.form->mapToGlobal(at));
  QApplication::sendEvent(win_.form.get(), &event);
  // Nothing to undo or redo yet: both entries without a step.
  EXPECT_EQ(captions,
            (QStringList{QString::fromUtf8("元に戻す"), QString::fromUtf8("やり直す"), "",
                         QString::fromUtf8("設定を保存…"), QString::fromUtf8("設定を読み込む…"), "",
                         QString::fromUtf8("追加機能の説明")}));
}

/// A painting of the photo "photo.png" as nubaros saves it, with HScroll3 at 40.
class DroppedPainting : public PresetsWindow {
 protected:
  // A separate window opens photo.png and sets HScroll3 to 40, and its panel becomes the Controls
  // entry. The entries are then indexed in order: 0 Software, 1 Source, 2 Steps, 3 Settings, 4
  // Seed, 5 Controls, and the tests change them by index.
  void SetUp() override {
    PresetsWindow::SetUp();
    ASSERT_TRUE(WritePicture(dir_.filePath("photo.png"), 40, 30, Qt::gray));
    ASSERT_TRUE(WritePicture(dir_.filePath("other.png"), 60, 30, Qt::gray));
    Window painter;
    painter.form->OpenPhoto(dir_.filePath("photo.png"));
    painter.Find<QScrollBar>("HScroll3")->setValue(40);
    entries_ = {
        {"Software", "nubaros 0.1.0"},
        {"Source", "photo.png"},
        {"Steps", "line,save"},
        {"Settings", ""},
        {"Seed", "7"},
        {"Controls", settings::ControlsJson(settings::ControlValues(painter.session.panel))}};
  }
  // Writes a 2x2 PNG carrying the given text entries. Every call overwrites the same file name,
  // and the path is returned for the drop.
  QString Painting(const io::PngText& entries) {
    const uint32_t pixels[4] = {0xFFFFFF, 0, 0, 0xFFFFFF};
    const Result<std::vector<uint8_t>> png = io::EncodePng(pixels, 2, 2, entries);
    EXPECT_TRUE(png.ok());
    const QString path = dir_.filePath("NB5photo 1.png");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(reinterpret_cast<const char*>(png.value().data()),
            static_cast<qint64>(png.value().size()));
    return path;
  }
  // The drag-enter must be accepted before the drop, which is sent to the form at the same point.
  void Drop(const QString& path) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(win_.form.get(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(win_.form.get(), &drop);
  }
  io::PngText entries_;
};

// The window holds other.png. The drop chooses the Source photo from the painting's folder, then
// sets HScroll3 and its box to 40.
TEST_F(DroppedPainting, ChoosesItsPhotoFromTheFolderThenAppliesItsSettings) {
  win_.form->OpenPhoto(dir_.filePath("other.png"));
  Drop(Painting(entries_));
  EXPECT_EQ(win_.session.st.FileName, "photo.png");
  EXPECT_EQ(Box("Text2")->text(), "40");
  EXPECT_EQ(Slider("HScroll3")->value(), 40);
  EXPECT_EQ(Box("Text5")->text(), "40");
  EXPECT_TRUE(win_.messages.empty());
}

// With the Source missing from the folder, the photo chosen stays, and the settings still apply.
TEST_F(DroppedPainting, WithItsPhotoElsewhereOnlyTheSettingsApply) {
  entries_[1].second = "somewhere else.png";
  win_.form->OpenPhoto(dir_.filePath("other.png"));
  Drop(Painting(entries_));
  EXPECT_EQ(win_.session.st.FileName, "other.png");
  EXPECT_EQ(Slider("HScroll3")->value(), 40);
}

// A Seed that is not a number refuses the painting whole: one message, no settings, and no photo
// chosen. With a different Software entry, the file is opened as a plain photo, under its own
// name.
TEST_F(DroppedPainting, WithNonsenseEntriesItIsRefusedAndAnyOtherPngIsAPhoto) {
  entries_[4].second = "seven";
  Drop(Painting(entries_));
  ASSERT_EQ(win_.messages.size(), 1u);
  EXPECT_EQ(win_.messages[0].rfind(std::string(settings::kCannotReadLike) + "\n", 0), 0u);
  EXPECT_EQ(Slider("HScroll3")->value(), 85);
  EXPECT_TRUE(win_.session.st.FileName.empty());

  win_.messages.clear();
  entries_[0].second = "another painter 2.0";
  Drop(Painting(entries_));
  EXPECT_EQ(win_.session.st.FileName, "NB5photo 1.png");
  EXPECT_EQ(Slider("HScroll3")->value(), 85);
}

// A painting whose entries are followed by other programs' text that libpng would decompress
// to 168 MB, and by entries given twice.
TEST_F(DroppedPainting, ReadsOnlyItsOwnEntriesEachOnce) {
  std::vector<std::string> chunks;
  for (const auto& [key, text] : entries_) {
    // Each iTXt chunk is the keyword, then five zero bytes, then the text. Per the PNG layout,
    // these bytes are the keyword's terminator, an uncompressed flag, a method, and an empty
    // language tag and translated keyword.
    chunks.push_back(PngChunk("iTXt", key + std::string(5, '\0') + text));
  }
  const std::string bomb = Compressed(std::string(7'000'000, 'a'));
  // Each zTXt Comment chunk holds 7,000,000 compressed bytes, and there are 24 of them.
  const std::vector<std::string> flood(24, ZtxtChunk("Comment", bomb));
  chunks.insert(chunks.end(), flood.begin(), flood.end());
  const QString path = dir_.filePath("NB5photo 1.png");
  ASSERT_TRUE(WriteBytes(PathOf(path), PngWithChunks(2, 2, chunks)));
  // Peak memory growth during the drop must stay below 40,000 KB, far less than the chunks would
  // take if decompressed. The test is skipped where the peak cannot be reset.
  const std::optional<long> grown = PeakMemoryGrowthKb([&] { Drop(path); });
  if (!grown) GTEST_SKIP() << "the kernel does not let the test reset the memory peak";
  EXPECT_LT(*grown, 40'000) << "KB";
  EXPECT_EQ(Slider("HScroll3")->value(), 40);
  EXPECT_TRUE(win_.messages.empty());

  // A second Steps chunk is appended. The painting is then refused with a message that names the
  // file and the repeated entry.
  chunks.push_back(PngChunk("iTXt", "Steps" + std::string(5, '\0') + "save"));
  ASSERT_TRUE(WriteBytes(PathOf(path), PngWithChunks(2, 2, chunks)));
  Drop(path);
  ASSERT_EQ(win_.messages.size(), 1u);
  EXPECT_EQ(win_.messages[0], std::string(settings::kCannotReadLike) + "\n" +
                                  PathOf(path).string() + ": its Steps entry is given twice");
}

// A painting that declares a size no picture has, its pixels not even a zlib stream: the
// entries are read without the pixels, which would take the drop minutes to decompress.
TEST_F(DroppedPainting, ItsEntriesAreReadWithoutThePixels) {
  std::vector<std::string> chunks;
  for (const auto& [key, text] : entries_) {
    chunks.push_back(PngChunk("iTXt", key + std::string(5, '\0') + text));
  }
  const QString path = dir_.filePath("NB5photo 1.png");
  // The PNG declares 400,000 by 400,000 pixels and carries "no zlib" as its data. The drop must
  // still choose the photo and apply HScroll3 from the entries alone.
  ASSERT_TRUE(WriteBytes(PathOf(path), PngWithChunks(400'000, 400'000, chunks, {}, "no zlib")));
  win_.form->OpenPhoto(dir_.filePath("other.png"));
  Drop(path);
  EXPECT_EQ(win_.session.st.FileName, "photo.png");
  EXPECT_EQ(Slider("HScroll3")->value(), 40);
  EXPECT_TRUE(win_.messages.empty());
}

// The painted width and the upright box travel too: a width the list holds is chosen, another
// the nearest one listed; an absent entry was the default of the run that saved the painting.
TEST_F(DroppedPainting, AppliesItsPaintedWidthAndItsUprightBox) {
  // Listed widths are chosen as given. Others take the nearest listed width: 3000 is 952 from 2048
  // and 1096 from 4096, so 2048; 3600 gives 4096 and 512 gives 1024. An absent Width gives 1024,
  // and an absent Upright leaves the box unticked.
  struct Case {
    const char* width;    // the Width entry; nullptr: none
    const char* upright;  // the Upright entry; nullptr: none
    const char* item;     // the list's entry then chosen
    bool ticked;
  } const cases[] = {
      {"2048", "true", "2048", true},    {"photo", "false", "写真の幅", false},
      {"3000", nullptr, "2048", false},  {"3600", "true", "4096", true},
      {"8192", "true", "4096", true},    {"512", nullptr, "1024", false},
      {nullptr, nullptr, "1024", false},
  };
  auto* widths = win_.Find<QComboBox>("RenderWidth");
  auto* upright = win_.Find<QCheckBox>("Upright");
  win_.form->OpenPhoto(dir_.filePath("other.png"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width ? c.width : "no Width");
    // Both away from what the painting says.
    const int item = widths->findText(QString::fromUtf8(c.item));
    ASSERT_GE(item, 0);
    // The entry after the expected one, wrapping to 0 at the end, so the drop must really change
    // the choice.
    widths->setCurrentIndex((item + 1) % widths->count());
    upright->setChecked(!c.ticked);
    io::PngText entries = entries_;
    if (c.width) entries.push_back({"Width", c.width});
    if (c.upright) entries.push_back({"Upright", c.upright});
    Drop(Painting(entries));
    EXPECT_EQ(widths->currentIndex(), item);
    EXPECT_EQ(upright->isChecked(), c.ticked);
    EXPECT_EQ(win_.session.upright, c.ticked);
    EXPECT_EQ(win_.session.st.FileName, "photo.png");
    EXPECT_EQ(Slider("HScroll3")->value(), 40);
    EXPECT_TRUE(win_.messages.empty());
  }
}

// A portrait painted upright: its photo is chosen turned, with no portrait warning. With the
// photo elsewhere, the portrait already chosen is turned at once, as a click on the box does.
TEST_F(DroppedPainting, AnUprightPaintingTurnsItsPortraitPhoto) {
  // A 30x40 photo painted upright is chosen turned, so Text2 shows 40 and no portrait warning
  // appears. In a second window the portrait is already chosen with its warning. Loading settings
  // whose Source is elsewhere turns it at once and adds no message.
  ASSERT_TRUE(WritePicture(dir_.filePath("tall.png"), 30, 40, Qt::gray));
  entries_[1].second = "tall.png";
  entries_.push_back({"Upright", "true"});
  win_.form->OpenPhoto(dir_.filePath("other.png"));
  Drop(Painting(entries_));
  EXPECT_EQ(win_.session.st.FileName, "tall.png");
  EXPECT_TRUE(win_.session.pictureTurned);
  EXPECT_EQ(Box("Text2")->text(), "40");
  EXPECT_EQ(Slider("HScroll3")->value(), 40);
  EXPECT_TRUE(win_.messages.empty());

  Window other;
  other.form->OpenPhoto(dir_.filePath("tall.png"));
  ASSERT_EQ(other.messages.size(), 1u);  // the portrait warning
  ASSERT_FALSE(other.session.pictureTurned);
  entries_[1].second = "somewhere else.png";
  other.form->LoadSettingsOfPainting(Painting(entries_));
  EXPECT_EQ(other.session.st.FileName, "tall.png");
  EXPECT_TRUE(other.session.pictureTurned);
  EXPECT_EQ(other.Find<QScrollBar>("HScroll3")->value(), 40);
  EXPECT_EQ(other.messages.size(), 1u);
}

// Each of these texts refuses the painting. The message quotes the entry, and the slider, the
// width list and the photo stay as at start.
TEST_F(DroppedPainting, AWidthOrUprightEntryThatDoesNotCheckIsRefused) {
  struct Case {
    const char* key;
    const char* text;
  } const cases[] = {{"Width", "100"}, {"Width", "wide"}, {"Upright", "1"}};
  auto* widths = win_.Find<QComboBox>("RenderWidth");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.text);
    win_.messages.clear();
    io::PngText entries = entries_;
    entries.push_back({c.key, c.text});
    Drop(Painting(entries));
    ASSERT_EQ(win_.messages.size(), 1u);
    EXPECT_EQ(win_.messages[0].rfind(std::string(settings::kCannotReadLike) + "\n", 0), 0u);
    EXPECT_NE(win_.messages[0].find(std::string("its ") + c.key + " entry '" + c.text + "'"),
              std::string::npos)
        << win_.messages[0];
    EXPECT_EQ(Slider("HScroll3")->value(), 85);
    EXPECT_EQ(widths->currentText(), "1024");
    EXPECT_TRUE(win_.session.st.FileName.empty());
  }
}

}  // namespace
}  // namespace nb::test
