// The second row of the free band under the save buttons: the time-lapse check box, driven
// through the window; the time-lapses read back with libwebp's decoder.
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <filesystem>

#include "batch/program.h"
#include "output/test_files.h"
#include "timelapse/read_back.h"
#include "ui/saved_path.h"
#include "ui_test_support.h"

namespace nb::test {
namespace {

namespace fs = std::filesystem;

// Frames decoded from a lossy WebP: white give or take the rounding.
bool White(const std::vector<uint32_t>& frame) {
  for (uint32_t c : frame) {
    if ((c & 255) < 250 || (c >> 8 & 255) < 250 || (c >> 16 & 255) < 250) return false;
  }
  return true;
}

class RecordRow : public testing::Test {
 protected:
  void SetUp() override {
    // Light and dark halves, so that the line drawing draws a line.
    QImage halves(64, 48, QImage::Format_RGB32);
    halves.fill(QColor(240, 230, 200));
    for (int y = 0; y < 48; ++y)
      for (int x = 32; x < 64; ++x) halves.setPixelColor(x, y, QColor(30, 60, 20));
    ASSERT_TRUE(halves.save(dir_.filePath("p.png")));
    win_.session.saveFolder = Folder();
  }
  fs::path Folder() const { return fs::path(QFile::encodeName(dir_.path()).toStdString()); }
  void Click(const char* name) { QTest::mouseClick(win_.Find(name), Qt::LeftButton); }
  void Paint(const char* save) {
    win_.form->OpenPhoto(dir_.filePath("p.png"));
    for (const char* button : {"Command2", "Command3", save}) Click(button);
  }
  QStringList Names() const {
    return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }

  QTemporaryDir dir_;
  Window win_;
};

TEST_F(RecordRow, TheBoxSitsUntickedBetweenTheOtherRowsOfTheBandOverlappingNothing) {
  auto* record = win_.Find<QCheckBox>("Record");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->text(), QString::fromUtf8("描画を記録"));
  EXPECT_FALSE(record->isChecked());
  const QRect box = record->geometry();
  EXPECT_GE(box.top(), win_.Find("Upright")->geometry().bottom());
  EXPECT_GE(box.top(), win_.Find("RenderWidth")->geometry().bottom());
  EXPECT_LE(box.bottom(), win_.Find("SavedPath")->geometry().top());
  EXPECT_GE(box.left(), win_.Find("Command6")->geometry().left());
  EXPECT_GE(box.top(), win_.Find("Command6")->geometry().bottom());
  EXPECT_LE(box.bottom(), win_.Find("Command7")->geometry().top());
  for (QWidget* other : win_.form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (other == record || other->isWindow()) continue;
    EXPECT_FALSE(other->geometry().intersects(box)) << other->objectName().toStdString();
  }
}

// From the photo's choice to the save, at the painting's size, ending on it to the pixel; a
// full-size save too, whose pad grows on the way.
TEST_F(RecordRow, EachSaveWritesTheTimeLapseOfItsPaintingBesideIt) {
  Click("Record");
  for (const char* save : {"Command6", "Command9"}) {
    SCOPED_TRACE(save);
    Paint(save);
    ASSERT_TRUE(win_.messages.empty()) << win_.messages.front();
    const fs::path painting =
        fs::path(QFile::encodeName(win_.Find<ui::SavedPath>("SavedPath")->Path()).toStdString());
    const Bmp bmp = ReadBmp(painting);
    ASSERT_TRUE(bmp.ok) << painting;
    fs::path recording = painting;
    const WebpFrames back = DecodeWebp(ReadBytes(recording.replace_extension(".webp")));
    ASSERT_TRUE(back.ok) << recording;
    EXPECT_EQ(back.width, bmp.width);
    EXPECT_EQ(back.height, bmp.height);
    // Repaints in between: the pad repaints every 30 ms while a command draws.
    EXPECT_GT(back.frames.size(), 2u);
    EXPECT_LE(back.frames.size(), 151u);
    EXPECT_TRUE(White(back.frames.front()));
    EXPECT_EQ(back.frames.back(), bmp.pixels);
  }
}

// The frames come from the commands' rows and strokes, as the batch mode's do, not from the
// repaints (a few dozen a second, whatever the work).
TEST_F(RecordRow, HasAboutAsManyFramesAsTheBatchModesTimeLapseOfTheSameSteps) {
  NB_NEED_PROGRAM();
  Click("Record");
  Paint("Command6");
  ASSERT_TRUE(win_.messages.empty());
  const QString saved = win_.Find<ui::SavedPath>("SavedPath")->Path();
  const QString webp = QDir(dir_.path()).filePath("NB5p 1.webp");
  EXPECT_TRUE(win_.Find<ui::SavedPath>("SavedPath")->toolTip().contains(webp));
  const WebpFrames window = DecodeWebp(ReadBytes(QFile::encodeName(webp).toStdString()));
  ASSERT_TRUE(window.ok);

  const test::Outcome batch = RunProgram({"paint", "-q", "--seed", "1", "--timelapse", "webp",
                                          "--steps", "line,surface,save", "-o", "batch", "p.png"},
                                         Folder());
  ASSERT_EQ(batch.status, 0) << batch.err;
  const WebpFrames reference = DecodeWebp(ReadBytes(Folder() / "batch" / "NB5p 1.webp"));
  ASSERT_TRUE(reference.ok);
  std::printf("frames: window %zu, batch %zu\n", window.frames.size(), reference.frames.size());
  EXPECT_GE(window.frames.size() * 10, reference.frames.size() * 9)
      << window.frames.size() << " against " << reference.frames.size();
  EXPECT_LE(window.frames.size(), 151u);
}

// An undone step's frames leave the time-lapse, as its drawing leaves the pad: a time-lapse
// saved after undos is the one of the steps that stand, byte for byte. Each case is compared
// with the same photo painted again in the same window without the undone step.
TEST_F(RecordRow, AnUndoneStepLeavesNoFrameInTheTimeLapse) {
  struct Case {
    const char* name;
    std::vector<const char*> taken;  // buttons, "undo" for Ctrl+Z; each case ends with a save
    std::vector<const char*> standing;
  } const cases[] = {
      {"a surface undone", {"Command2", "Command3", "undo"}, {"Command2"}},
      {"a save undone", {"Command2", "Command6", "undo"}, {"Command2"}},
      {"two undone, one done again",
       {"Command2", "Command8", "Command5", "undo", "undo", "redo"},
       {"Command2", "Command8"}},
  };
  win_.form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(win_.form.get()));
  Click("Record");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> lapses[2];
    for (int i = 0; i < 2; ++i) {
      win_.form->OpenPhoto(dir_.filePath("p.png"));
      for (const char* step : i == 0 ? c.taken : c.standing) {
        if (std::string(step) == "undo") {
          QTest::keyClick(win_.form.get(), Qt::Key_Z, Qt::ControlModifier);
        } else if (std::string(step) == "redo") {
          QTest::keyClick(win_.form.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        } else {
          Click(step);
        }
      }
      Click("Command6");
      const fs::path saved =
          QFile::encodeName(win_.Find<ui::SavedPath>("SavedPath")->Path()).toStdString();
      lapses[i] = ReadBytes(timelapse::PathBeside(saved, timelapse::Kind::kWebp));
    }
    ASSERT_FALSE(lapses[0].empty());
    EXPECT_TRUE(lapses[0] == lapses[1])
        << lapses[0].size() << " bytes against " << lapses[1].size();
  }
  EXPECT_TRUE(win_.messages.empty());
}

TEST_F(RecordRow, WithTheBoxOffNoTimeLapseIsWritten) {
  for (int clicks : {0, 2}) {  // never ticked; ticked and cleared again before the save
    SCOPED_TRACE(clicks);
    win_.form->OpenPhoto(dir_.filePath("p.png"));
    Click("Command2");
    for (int i = 0; i < clicks; ++i) Click("Record");
    Click("Command3");
    Click("Command6");
    ASSERT_TRUE(win_.messages.empty());
  }
  EXPECT_EQ(Names(), (QStringList{"NB5p 1.BMP", "NB5p 2.BMP", "p.png"}));
}

// Clearing the box drops what was recorded: ticked again, the recording starts at the pad as
// it is then, painted.
TEST_F(RecordRow, ClearingTheBoxDropsTheRecordingUnderWay) {
  Click("Record");
  win_.form->OpenPhoto(dir_.filePath("p.png"));
  Click("Command2");
  Click("Command3");
  Click("Record");
  Click("Record");
  Click("Command6");
  ASSERT_TRUE(win_.messages.empty());
  const WebpFrames back = DecodeWebp(ReadBytes(Folder() / "NB5p 1.webp"));
  ASSERT_TRUE(back.ok);
  EXPECT_FALSE(White(back.frames.front()));
}

// A painting and its time-lapse take their number together: a time-lapse name taken (here by a
// folder) moves both on while the box is ticked, and is no obstacle while it is not.
TEST_F(RecordRow, ATakenTimeLapseNameMovesThePaintingOnWhileRecording) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir("NB5p 1.webp"));
  Click("Record");
  Paint("Command6");
  ASSERT_TRUE(win_.messages.empty()) << win_.messages.front();
  EXPECT_TRUE(ReadBmp(Folder() / "NB5p 2.BMP").ok);
  EXPECT_TRUE(DecodeWebp(ReadBytes(Folder() / "NB5p 2.webp")).ok);
  EXPECT_TRUE(QDir(dir_.filePath("NB5p 1.webp")).isEmpty());
  Click("Record");
  Paint("Command6");  // chosen again: the count starts over, the taken name no obstacle
  EXPECT_EQ(Names(),
            (QStringList{"NB5p 1.BMP", "NB5p 1.webp", "NB5p 2.BMP", "NB5p 2.webp", "p.png"}));
}

}  // namespace
}  // namespace nb::test
