// The buttons run their commands on the session, and the window shows what they did.
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "core/session.h"
#include "ui/surface_views.h"
#include "ui_test_support.h"

namespace nb::test {
namespace {

// Tests press command buttons on a window and check the messages collected by the test Window,
// along with what the pad, an averages box and the progress slider show. With no picture opened,
// each listed button must report only kChoosePicture. After a generated picture is opened, the
// automatic painting button must raise no message and must leave the pad matching the session
// surface's displayed buffer.
TEST(Form1Commands, EveryCommandButtonChecksForAChosenPicture) {
  for (const char* name :
       {"Command2", "Command3", "Command4", "Command5", "Command6", "Command8", "Command9"}) {
    SCOPED_TRACE(name);
    // A new Window for each button keeps one press's messages out of the next check.
    Window win;
    QTest::mouseClick(win.Find(name), Qt::LeftButton);
    EXPECT_EQ(win.messages, std::vector<std::string>{kChoosePicture});
  }
}

TEST(Form1Commands, PaintingShowsOnThePadWithItsAveragesAndProgress) {
  QTemporaryDir dir;
  // The test picture is light on the left half and dark blue on the right, x 40..79, so the
  // painting has both to work from.
  QImage halves(80, 60, QImage::Format_RGB32);
  halves.fill(QColor(250, 250, 250));
  for (int y = 0; y < 60; ++y)
    for (int x = 40; x < 80; ++x) halves.setPixelColor(x, y, QColor(20, 20, 120));
  ASSERT_TRUE(halves.save(dir.filePath("halves.png")));

  Window win;
  win.form->OpenPhoto(dir.filePath("halves.png"));
  QTest::mouseClick(win.Find("Command4"), Qt::LeftButton);
  ASSERT_TRUE(win.messages.empty());

  const Surface& pad = win.session.Picture4;
  const QImage shown = win.Find("Picture4")->grab().toImage();
  ASSERT_EQ(shown.size(), QSize(pad.Width(), pad.Height()));
  // The grab is converted to RGB32 so it can be compared pixel for pixel with the surface's
  // displayed buffer.
  EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32),
            ui::ToImage(pad.Displayed(), pad.Width(), pad.Height()));
  EXPECT_NE(shown.pixel(400, 60) & 0xFFFFFF, 0xFFFFFFu);  // the dark half, painted
  // Text36 starts empty, so this check only rules out a shown average of zero.
  EXPECT_NE(win.Find<QLineEdit>("Text36")->text(), "0");
  EXPECT_GT(win.Find<QScrollBar>("HScroll4")->value(), 0);
}

}  // namespace
}  // namespace nb::test
