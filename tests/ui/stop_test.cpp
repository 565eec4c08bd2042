// Esc, 終了 and the close box stop a running command; nothing of it is saved.
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "robustness/session_state.h"
#include "ui/saved_path.h"
#include "ui_test_support.h"

namespace nb::test {
namespace {

namespace fs = std::filesystem;

/// A window with a line drawing of a 160 x 120 photo, saving into a folder of its own, the
/// render at 4096 wide, painted on `threads` threads.
struct Drawn : Window {
  QTemporaryDir photos, saves;
  explicit Drawn(int threads = 1) {
    session.SetThreads(threads);
    EXPECT_TRUE(WritePicture(photos.filePath("photo.png"), 160, 120, QColor(90, 140, 60)));
    session.saveFolder = QFile::encodeName(saves.path()).toStdString();
    form->OpenPhoto(photos.filePath("photo.png"));
    QTest::mouseClick(Find("Command2"), Qt::LeftButton);
    auto* widths = Find<QComboBox>("RenderWidth");
    widths->setCurrentIndex(widths->findData(4096));
  }
  bool SavesEmpty() const {
    return QDir(saves.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }
};

// On one thread, and on two as the window paints (its strokes in bands, every band stopping at
// each mark for the repaint that takes the Esc).
class EscDuringARender : public testing::TestWithParam<int> {};

TEST_P(EscDuringARender, StopsItAtOnceLeavingNothing) {
  Drawn win(GetParam());
  ASSERT_TRUE(win.messages.empty());
  const SessionState before = StateOf(win.session, true);
  QElapsedTimer sinceEsc;
  // Well into the render, when the stroke slider has moved.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (sinceEsc.isValid() || win.session.panel.HScroll4.Value() < 50) return;
    sinceEsc.start();
    // Queued as a key from the window system is, taken at the command's next repaint.
    QCoreApplication::postEvent(win.Find("Command9"),
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  });
  poll.start(5);
  QTest::mouseClick(win.Find("Command9"), Qt::LeftButton);
  poll.stop();
  ASSERT_TRUE(sinceEsc.isValid()) << "the render ended before the stroke slider moved";
  const qint64 ms = sinceEsc.elapsed();
  std::printf("Esc to the render's end: %lld ms\n", static_cast<long long>(ms));
  ::testing::Test::RecordProperty("stop_ms", static_cast<int>(ms));

  EXPECT_LT(win.session.panel.HScroll4.Value(), 1000);  // the strokes did not run to their end
  EXPECT_TRUE(win.SavesEmpty());
  EXPECT_TRUE(win.messages.empty());
  EXPECT_EQ(win.session.st.SaveCount, 0);
  EXPECT_EQ(win.Find<ui::SavedPath>("SavedPath")->text(), QString::fromUtf8("中止しました"));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // Taken back whole: the line drawing is there again, and the next command is not stopped.
  EXPECT_EQ(Differences(before, StateOf(win.session, true)), "");
  QTest::mouseClick(win.Find("Command3"), Qt::LeftButton);
  EXPECT_TRUE(win.messages.empty());
  QTest::mouseClick(win.Find("Command6"), Qt::LeftButton);
  EXPECT_FALSE(win.SavesEmpty());
  EXPECT_TRUE(win.Find<ui::SavedPath>("SavedPath")->text().endsWith("1.BMP"));
}
INSTANTIATE_TEST_SUITE_P(Threads, EscDuringARender, testing::Values(1, 2));

TEST(Stop, QuitOrCloseDuringARenderStopsItAndClosesTheWindow) {
  for (const char* how : {"Command1", "close box"}) {
    SCOPED_TRACE(how);
    Drawn win;
    bool asked = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (asked || win.session.panel.HScroll2.Value() < 100) return;
      asked = true;
      if (std::string(how) == "Command1") {
        QTest::mouseClick(win.Find("Command1"), Qt::LeftButton);
      } else {
        win.form->close();
      }
    });
    poll.start(5);
    QTest::mouseClick(win.Find("Command9"), Qt::LeftButton);
    poll.stop();
    ASSERT_TRUE(asked);
    EXPECT_EQ(win.session.panel.HScroll4.Value(), 0);  // stopped before the strokes
    EXPECT_FALSE(win.form->isVisible());
    EXPECT_TRUE(win.SavesEmpty());
  }
}

TEST(Stop, EscWhileIdleOrBetweenCommandsStopsNothing) {
  Drawn win;
  QTest::keyClick(win.Find("Command6"), Qt::Key_Escape);
  QTest::mouseClick(win.Find("Command3"), Qt::LeftButton);
  EXPECT_EQ(win.session.panel.HScroll4.Value(), 1000);
  QTest::mouseClick(win.Find("Command6"), Qt::LeftButton);
  EXPECT_FALSE(win.SavesEmpty());
}

}  // namespace
}  // namespace nb::test
