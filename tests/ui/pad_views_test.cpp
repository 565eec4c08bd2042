// The pad's own views: the photo while held, the whole render scaled to fit. Neither changes
// the work.
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "core/session.h"
#include "ui/surface_views.h"
#include "ui_test_support.h"

namespace nb::test {
namespace {

// The colours of the photo's two halves, compared pixel for pixel below.
constexpr QRgb kLight = qRgb(250, 250, 250), kDark = qRgb(20, 20, 120);

/// A window with a photo light on the left half and dark blue on the right, line-drawn.
class PadViews : public ::testing::Test {
 protected:
  // Writes an 80x60 photo, light for x below 40 and dark for x from 40 to 79. It saves into the
  // temporary folder, opens the photo and clicks Command2. No message may come out of this.
  void SetUp() override {
    QImage halves(80, 60, QImage::Format_RGB32);
    halves.fill(QColor(kLight));
    for (int y = 0; y < 60; ++y)
      for (int x = 40; x < 80; ++x) halves.setPixel(x, y, kDark);
    ASSERT_TRUE(halves.save(dir_.filePath("halves.png")));
    win_.session.saveFolder = QFile::encodeName(dir_.path()).toStdString();
    win_.form->OpenPhoto(dir_.filePath("halves.png"));
    QTest::mouseClick(win_.Find("Command2"), Qt::LeftButton);
    ASSERT_TRUE(win_.messages.empty());
  }
  QWidget* Pad() const { return win_.Find("Picture4"); }
  // The grab is converted to RGB32 so it can be compared with Painting() pixel for pixel.
  QImage Shown() const { return Pad()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  QImage Painting() const {
    const Surface& pad = win_.session.Picture4;
    return ui::ToImage(pad.Displayed(), pad.Width(), pad.Height());
  }
  /// What the work consists of, to see it untouched.
  std::vector<double> Work() const {
    const WorkState& st = win_.session.st;
    std::vector<double> w = {st.AvgGray, double(st.SaveCount), double(st.SourceLoaded),
                             double(win_.session.Picture4.Version())};
    for (const Slider* s : win_.session.panel.Sliders()) w.push_back(s->Value());
    return w;
  }

  QTemporaryDir dir_;
  Window win_;
};

// While the button is held on the pad, the pad shows the photo stretched to its own size: the left
// points are light and the right ones dark. Releasing the button brings the painting back.
TEST_F(PadViews, HoldingTheMouseOnThePadShowsThePhotoAtThePadsSize) {
  const std::vector<double> before = Work();
  ASSERT_EQ(Shown(), Painting());
  QTest::mousePress(Pad(), Qt::LeftButton, {}, QPoint(5, 5));
  const QImage held = Shown();
  EXPECT_EQ(held.size(), Painting().size());
  EXPECT_EQ(held.pixel(100, 100), kLight);
  EXPECT_EQ(held.pixel(400, 100), kDark);
  EXPECT_EQ(held.pixel(515, 381), kDark);
  QTest::mouseRelease(Pad(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(Shown(), Painting());
  EXPECT_EQ(Work(), before);
}

// The window is activated so the pad can take key focus. Space on the pad shows the photo only
// while it is held. Space in Text5 types into the box ("85" becomes "85 ") and leaves the pad
// showing the painting.
TEST_F(PadViews, HoldingSpaceWithThePadFocusedShowsThePhotoSpaceInABoxStillTypes) {
  win_.form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(win_.form.get()));
  const std::vector<double> before = Work();
  Pad()->setFocus(Qt::TabFocusReason);
  QTest::keyPress(Pad(), Qt::Key_Space);
  EXPECT_EQ(Shown().pixel(400, 100), kDark);
  QTest::keyRelease(Pad(), Qt::Key_Space);
  EXPECT_EQ(Shown(), Painting());
  EXPECT_EQ(Work(), before);

  auto* box = win_.Find<QLineEdit>("Text5");
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Space);
  EXPECT_EQ(box->text(), "85 ");
  EXPECT_EQ(Shown(), Painting());
}

// After Command9, the pad is 1028 wide and placed at the origin, at 1:1, inside a smaller parent.
// A double-click fits it to the parent, and a second double-click restores 1:1.
TEST_F(PadViews, AfterTheFullSizeSaveThePadShowsTheRenderOneToOneAndADoubleClickFitsIt) {
  QTest::mouseClick(win_.Find("Command9"), Qt::LeftButton);
  ASSERT_TRUE(win_.messages.empty());
  QWidget* client = Pad()->parentWidget();
  const Surface& pad = win_.session.Picture4;
  ASSERT_EQ(pad.Width(), 1028);
  EXPECT_EQ(Pad()->geometry(), QRect(0, 0, pad.Width(), pad.Height()));
  EXPECT_EQ(Shown(), Painting());
  // At 1:1 the dark half starts past the container's right edge.
  const QImage one = client->grab().toImage();
  // Only the RGB bits are compared, masking the alpha byte that the grab may set differently.
  EXPECT_EQ(one.pixel(client->width() - 5, 100) & 0xFFFFFF,
            Painting().pixel(client->width() - 5, 100) & 0xFFFFFF);

  const std::vector<double> before = Work();
  QTest::mouseDClick(Pad(), Qt::LeftButton, {}, QPoint(10, 10));
  // A release follows the double-click, as the pad changes its view while the button is held.
  QTest::mouseRelease(Pad(), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(Pad()->geometry(), client->rect());
  const QImage fit = client->grab().toImage();
  // Scaled by about a half: the dark half now shows in the container's right half.
  const QImage whole =
      Painting().scaled(client->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
  // The fitted view is compared with a smooth, aspect-kept scaling of the painting. A tolerance of
  // 40 per channel absorbs the difference in scaling methods.
  for (const QPoint p : {QPoint(100, 100), QPoint(400, 100), QPoint(300, 300)}) {
    SCOPED_TRACE(p.x());
    const QColor a = fit.pixelColor(p), b = whole.pixelColor(p);
    EXPECT_NEAR(a.red(), b.red(), 40);
    EXPECT_NEAR(a.blue(), b.blue(), 40);
  }
  EXPECT_GT(fit.pixelColor(400, 100).blue(), fit.pixelColor(400, 100).red());
  EXPECT_EQ(Work(), before);

  QTest::mouseDClick(Pad(), Qt::LeftButton, {}, QPoint(10, 10));
  QTest::mouseRelease(Pad(), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(Pad()->geometry(), QRect(0, 0, pad.Width(), pad.Height()));
}

}  // namespace
}  // namespace nb::test
