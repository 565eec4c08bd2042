// The first row of the free band under the save buttons (the painted width and upright
// portraits) and the preview's colour tip, driven through their widgets.
#include <QApplication>
#include <QCheckBox>
#include <QColorSpace>
#include <QComboBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "core/session.h"
#include "ui_test_support.h"

namespace nb::test {
namespace {

// Each case opens a fresh window and folder, sets the width item and the upright box before the
// photo is chosen, then runs Command2 and Command9 and checks the pad's size, its scroll ranges
// and the fit view.
TEST(RenderRow, TheChosenWidthIsTheWidthOfTheFullSizeRenderAndThePadScrollsOverIt) {
  struct Case {
    const char* item;
    QSize photo;
    bool upright;
    int padWidth;  // the render's width + 4
  } const cases[] = {
      {"2048", {80, 60}, false, 2052},
      {"写真の幅", {600, 450}, false, 604},
      {"写真の幅", {80, 60}, false, 516},   // never under 512
      {"写真の幅", {300, 700}, true, 704},  // the turned photo's width
  };
  // Both traces name the case, since the photo-width item repeats across three cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    SCOPED_TRACE(c.photo.width());
    QTemporaryDir dir;
    ASSERT_TRUE(WritePicture(dir.filePath("p.png"), c.photo.width(), c.photo.height(), Qt::gray));
    Window win;
    win.session.saveFolder = QFile::encodeName(dir.path()).toStdString();
    if (c.upright) QTest::mouseClick(win.Find("Upright"), Qt::LeftButton);
    auto* widths = win.Find<QComboBox>("RenderWidth");
    widths->setCurrentIndex(widths->findText(QString::fromUtf8(c.item)));
    win.form->OpenPhoto(dir.filePath("p.png"));
    QTest::mouseClick(win.Find("Command2"), Qt::LeftButton);
    QTest::mouseClick(win.Find("Command9"), Qt::LeftButton);
    EXPECT_TRUE(win.messages.empty());
    // For "2048" the render is 2048 wide and the pad 2052; for an 80-wide photo with the
    // photo-width item the render is raised to 512, giving 516.
    ASSERT_EQ(win.session.Picture4.Width(), c.padWidth);
    const int w = c.padWidth - 4;
    auto* h = win.Find<QScrollBar>("HScroll17");
    auto* v = win.Find<QScrollBar>("VScroll2");
    // At 512 the render fits the pad and there is nothing to scroll.
    EXPECT_EQ(h->maximum(), std::max(0, w - 513));
    // The vertical range scales the horizontal overflow by the session's aspect, rounded to
    // nearest; at w = 512 both give max(0, -1) = 0.
    EXPECT_EQ(v->maximum(),
              std::max(0, static_cast<int>(std::nearbyint(win.session.Aspect() * (w - 513)))));
    // The fit view shows the whole render at any width.
    QWidget* pad = win.Find("Picture4");
    // The pad is double-clicked and released at the same point; afterwards it must exactly fill
    // its parent's rectangle.
    QTest::mouseDClick(pad, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(pad, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(pad->geometry(), pad->parentWidget()->rect());
  }
}

// A 30x40 photo is a portrait, so choosing it raises one warning. Ticking the box swaps the shown
// sizes to 40 by 30 without a new warning; clearing it brings back 30 and the warning. The slider
// set to 40 must keep its value through both clicks, with Text5 showing it.
TEST(RenderRow, TheUprightBoxTurnsTheChosenPortraitAndKeepsTheSettings) {
  QTemporaryDir dir;
  ASSERT_TRUE(WritePicture(dir.filePath("p.png"), 30, 40, Qt::gray));
  Window win;
  win.form->OpenPhoto(dir.filePath("p.png"));
  ASSERT_EQ(win.messages.size(), 1u);  // the portrait warning
  win.messages.clear();
  win.Find<QScrollBar>("HScroll3")->setValue(40);
  auto* upright = win.Find<QCheckBox>("Upright");

  QTest::mouseClick(upright, Qt::LeftButton);
  EXPECT_TRUE(win.session.pictureTurned);
  EXPECT_EQ(win.Find<QLineEdit>("Text2")->text(), "40");
  EXPECT_EQ(win.Find<QLineEdit>("Text3")->text(), "30");
  EXPECT_TRUE(win.messages.empty());
  EXPECT_EQ(win.Find<QScrollBar>("HScroll3")->value(), 40);
  EXPECT_EQ(win.Find<QLineEdit>("Text5")->text(), "40");

  QTest::mouseClick(upright, Qt::LeftButton);
  EXPECT_FALSE(win.session.pictureTurned);
  EXPECT_EQ(win.Find<QLineEdit>("Text2")->text(), "30");
  EXPECT_EQ(win.messages.size(), 1u);  // a portrait again
  EXPECT_EQ(win.Find<QScrollBar>("HScroll3")->value(), 40);
}

// A 40x30 photo is landscape: ticking the box sets the session flag but keeps the loaded source
// and raises no message.
TEST(RenderRow, TheUprightBoxLeavesALandscapePhotoAndItsPaintingAlone) {
  QTemporaryDir dir;
  ASSERT_TRUE(WritePicture(dir.filePath("l.png"), 40, 30, Qt::gray));
  Window win;
  win.form->OpenPhoto(dir.filePath("l.png"));
  QTest::mouseClick(win.Find("Command2"), Qt::LeftButton);
  ASSERT_TRUE(win.session.st.SourceLoaded);
  QTest::mouseClick(win.Find("Upright"), Qt::LeftButton);
  EXPECT_TRUE(win.session.upright);
  EXPECT_TRUE(win.session.st.SourceLoaded);
  EXPECT_TRUE(win.messages.empty());
}

// The plain PNG carries no colour space, while the copy is tagged Adobe RGB. Before any photo the
// tip names no profile; afterwards its ending tells the two cases apart, and it stays on one line.
TEST(RenderRow, ThePreviewTipSaysWhatBecameOfThePhotosColourProfile) {
  QTemporaryDir dir;
  QImage plain(20, 15, QImage::Format_RGB32);
  plain.fill(QColor(200, 40, 40));
  ASSERT_TRUE(plain.save(dir.filePath("plain.png")));
  QImage wide = plain;
  wide.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
  ASSERT_TRUE(wide.save(dir.filePath("wide.png")));

  Window win;
  QWidget* preview = win.Find("Image1");
  EXPECT_FALSE(preview->toolTip().contains(QString::fromUtf8("カラープロファイル")));
  win.form->OpenPhoto(dir.filePath("plain.png"));
  EXPECT_TRUE(
      preview->toolTip().endsWith(QString::fromUtf8("カラープロファイル：sRGB（変換なし）")))
      << preview->toolTip().toStdString();
  win.form->OpenPhoto(dir.filePath("wide.png"));
  EXPECT_TRUE(preview->toolTip().endsWith(QString::fromUtf8("（sRGB に変換して読み込み）")))
      << preview->toolTip().toStdString();
  EXPECT_FALSE(preview->toolTip().contains('\n'));
}

// The hint appears only for the portrait while the box is clear; ticking the box removes it, and
// the landscape that follows shows none.
TEST(RenderRow, ThePreviewTipOfAPortraitNamesTheUprightBoxWhileItIsOff) {
  QTemporaryDir dir;
  ASSERT_TRUE(WritePicture(dir.filePath("tall.png"), 30, 40, Qt::gray));
  ASSERT_TRUE(WritePicture(dir.filePath("wide.png"), 40, 30, Qt::gray));
  Window win;
  QWidget* preview = win.Find("Image1");
  auto* upright = win.Find<QCheckBox>("Upright");
  const QString hint = QString::fromUtf8("「縦長で保存」にチェックを入れると縦長のまま描きます");
  struct Step {
    const char* photo;  // chosen, or nullptr to tick the box
    bool hinted;
  } const steps[] = {
      {"wide.png", false}, {"tall.png", true}, {nullptr, false}, {"wide.png", false}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.photo ? step.photo : "ticked");
    if (step.photo) {
      win.form->OpenPhoto(dir.filePath(step.photo));
    } else {
      upright->setChecked(true);
    }
    EXPECT_EQ(preview->toolTip().contains(hint), step.hinted) << preview->toolTip().toStdString();
    EXPECT_FALSE(preview->toolTip().contains('\n'));
  }
  // The portrait warning itself stays, asked at the choice of the squeezed photo.
  EXPECT_EQ(win.messages, std::vector<std::string>{kPortrait});
}

// The sample point lies 6 pixels in from the right and 4 up from the bottom of the grabbed
// preview.
TEST(RenderRow, ASqueezedPhotoIsMarkedOnThePreview) {
  QTemporaryDir dir;
  ASSERT_TRUE(WritePicture(dir.filePath("tall.png"), 30, 40, Qt::gray));
  ASSERT_TRUE(WritePicture(dir.filePath("wide.png"), 40, 30, Qt::gray));
  Window win;
  QWidget* preview = win.Find("Image1");
  // The corner holds the photo's grey unless a mark covers it.
  const auto marked = [&] {
    const QImage shown = preview->grab().toImage();
    return shown.pixelColor(shown.width() - 6, shown.height() - 4) != QColor(Qt::gray);
  };
  struct Step {
    const char* photo;  // chosen, or nullptr to tick the box of the photo's own shape
    bool marked;
  } const steps[] = {
      {"wide.png", false}, {"tall.png", true}, {nullptr, false}, {"wide.png", false}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.photo ? step.photo : "own shape");
    if (step.photo) {
      win.form->OpenPhoto(dir.filePath(step.photo));
    } else {
      // Ticking the own-shape box while the portrait is shown removes the mark.
      win.Find<QCheckBox>("PhotoShape")->setChecked(true);
    }
    EXPECT_EQ(marked(), step.marked);
  }
}

TEST(RenderRow, ThePreviewTipStaysInsideTheWindow) {
  QTemporaryDir dir;
  ASSERT_TRUE(WritePicture(dir.filePath("wide.png"), 40, 30, Qt::gray));
  Window win;
  win.form->OpenPhoto(dir.filePath("wide.png"));
  // The window's right edge left of the screen's: Qt would keep the tip inside the screen only.
  win.form->move(-300, win.form->y());
  QWidget* preview = win.Find("Image1");
  const QPoint at(preview->width() - 2, preview->height() / 2);
  // A ToolTip help event near the preview's right edge makes the preview show its tip as a hover
  // would.
  QHelpEvent help(QEvent::ToolTip, at, preview->mapToGlobal(at));
  QApplication::sendEvent(preview, &help);
  QWidget* tip = nullptr;
  // The tip is found as a visible top-level widget of class QTipLabel.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->inherits("QTipLabel") && w->isVisible()) tip = w;
  }
  ASSERT_NE(tip, nullptr);
  // The window's rectangle in global coordinates, the same frame the tip's geometry uses.
  const QRect window(win.form->mapToGlobal(QPoint(0, 0)), win.form->size());
  EXPECT_LE(tip->geometry().right(), window.right()) << tip->geometry().right();
  EXPECT_GE(tip->geometry().left(), window.left());
  // The tip is hidden so that it does not stay visible after this test.
  QToolTip::hideText();
}

}  // namespace
}  // namespace nb::test
