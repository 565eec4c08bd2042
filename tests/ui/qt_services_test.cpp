// The window's services: message box, seeds, throttled progress, picture reading.
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <set>
#include <thread>

#include "ui_test_support.h"

namespace nb::test {
namespace {

// The box is modal, so MessageBox blocks until it closes; the zero-delay timer fires inside the
// box's own event loop, records its caption, text and button count, then clicks Ok so the call can
// return. If no modal message box is active, the lambda returns at once and the defaults fail the
// checks below.
TEST(QtServices, MessageBoxHasTheCaptionTheTextAndOneOkButton) {
  App();
  ui::QtServices services;
  QString title, text;
  int buttons = -1;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    title = box->windowTitle();
    text = box->text();
    buttons = static_cast<int>(box->buttons().size());
    box->button(QMessageBox::Ok)->click();
  });
  services.MessageBox("画像を選定して下さい");
  EXPECT_EQ(title, QString::fromUtf8("ヌバロス　　　　ザルビント"));
  EXPECT_EQ(text, QString::fromUtf8("画像を選定して下さい"));
  EXPECT_EQ(buttons, 1);
}

// A set keeps one copy of each value, so any repeated seed among the twenty would leave fewer than
// 20 entries.
TEST(QtServices, SeedsDifferFromCallToCall) {
  ui::QtServices services;
  std::set<uint64_t> seeds;
  for (int i = 0; i < 20; ++i) seeds.insert(services.RandomSeed());
  EXPECT_EQ(seeds.size(), 20u);
}

// Ten thousand calls finish well inside 30 ms, so only the first repaints; the 40 ms sleep passes
// the interval, and the next call repaints again.
TEST(QtServices, ProgressRepaintsAtMostEveryThirtyMilliseconds) {
  App();
  ui::QtServices services;
  int repaints = 0;
  services.SetRepaint([&] { ++repaints; });
  for (int i = 0; i < 10000; ++i) services.Progress();
  EXPECT_EQ(repaints, 1);  // the first call, then nothing within the interval
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  services.Progress();
  EXPECT_EQ(repaints, 2);
}

TEST(QtServices, LoadPictureReadsColourValuesOrSaysWhyNot) {
  App();
  QTemporaryDir dir;
  ASSERT_TRUE(WritePicture(dir.filePath("p.png"), 3, 2, QColor(1, 2, 3)));
  ui::QtServices services;
  const LoadResult ok = services.LoadPicture(dir.filePath("p.png").toStdString(), 1);
  ASSERT_TRUE(ok.ok) << ok.error;
  EXPECT_EQ(ok.picture.width, 3);
  EXPECT_EQ(ok.picture.height, 2);
  // Red sits in the low byte, green in the next and blue in the third: 1 + 2*256 + 3*65536 =
  // 197121.
  EXPECT_EQ(ok.picture.colors.at(0), 1u + 2u * 256 + 3u * 65536);
  const LoadResult missing = services.LoadPicture(dir.filePath("none.jpg").toStdString(), 1);
  EXPECT_FALSE(missing.ok);
  EXPECT_FALSE(missing.error.empty());
}

}  // namespace
}  // namespace nb::test
