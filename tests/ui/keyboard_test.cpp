// The window from the keyboard: Tab through the controls, keys on sliders, Esc on the manual.
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include "ui/layout.h"
#include "ui_test_support.h"

namespace nb::test {
namespace {

// Tests drive the main window and the manual from the keyboard. Activate makes a window active and
// waits for that, because focus and key delivery depend on it. TabCycle presses Tab from a
// starting widget until a control repeats and records names through FocusedControl, which climbs
// to the first named ancestor, so a combo box's inner line edit counts as the combo. The tests
// then check the order and exclusions of that cycle, slider keys, editing a caption box after a
// click, and Esc on the manual.
void Activate(QWidget* w) {
  w->activateWindow();
  // A failed wait records a fatal failure, but in a void helper it returns only from Activate, not
  // from the calling test.
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
}

/// The control that has the focus: a combo box for its line edit.
QString FocusedControl() {
  QWidget* w = QApplication::focusWidget();
  while (w && w->objectName().isEmpty()) w = w->parentWidget();
  return w ? w->objectName() : QString();
}

QStringList TabCycle(QWidget* start) {
  start->setFocus(Qt::TabFocusReason);
  QStringList visited;
  // 300 presses bound the walk in case focus never returns to a visited control; it normally stops
  // at the first repeat.
  for (int i = 0; i < 300; ++i) {
    const QString name = FocusedControl();
    // A repeat means the chain has come around; an empty name, from a focus with no named
    // ancestor, also stops the walk when it is seen a second time.
    if (visited.contains(name)) break;
    visited.append(name);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  return visited;
}

TEST(Keyboard, TabStopsOnEverySliderInLayoutOrderAndSkipsCaptionBoxes) {
  Window win;
  Activate(win.form.get());
  const QStringList visited = TabCycle(win.Find("Dir1"));
  // The settings sliders top to bottom, then the pad's and the progress sliders.
  const QStringList sliders = {"HScroll3",  "HScroll7",  "HScroll15", "HScroll16",
                               "HScroll8",  "HScroll9",  "HScroll10", "HScroll6",
                               "HScroll14", "HScroll11", "HScroll12", "HScroll13",
                               "HScroll5",  "HScroll17", "HScroll2",  "HScroll4"};
  qsizetype last = -1;
  // Each slider must come after the one before; a missing slider gives -1, which fails against any
  // earlier index, including the start value of -1.
  for (const QString& s : sliders) {
    const qsizetype at = visited.indexOf(s);
    EXPECT_GT(at, last) << s.toStdString() << " in " << visited.join(' ').toStdString();
    last = std::max(last, at);
  }
  EXPECT_TRUE(visited.contains("VScroll2"));
  EXPECT_LT(visited.indexOf("Command4"), visited.indexOf("Combo2"));
  EXPECT_LT(visited.indexOf("File1"), visited.indexOf("Text2"));
  EXPECT_LT(visited.indexOf("Command6"), visited.indexOf("Command4"));
  // No box in the layout's caption list may take a Tab stop.
  for (const ui::CaptionDef& c : ui::Captions()) {
    EXPECT_FALSE(visited.contains(c.name)) << c.name;
  }
  EXPECT_FALSE(visited.contains("Text4"));
  EXPECT_FALSE(visited.contains("Text10"));
  EXPECT_FALSE(visited.contains("HScroll1"));  // never seen
}

TEST(Keyboard, ACaptionBoxIsStillAnEditableBoxFromAClick) {
  Window win;
  Activate(win.form.get());
  auto* caption = win.Find<QLineEdit>("Text38");
  // Although Tab skips a caption box, a click still gives it the focus.
  QTest::mouseClick(caption, Qt::LeftButton);
  EXPECT_TRUE(caption->hasFocus());
  QTest::keyClick(caption, Qt::Key_End);
  QTest::keyClicks(caption, "x");
  EXPECT_EQ(caption->text(), QString::fromUtf8("種類x"));
}

TEST(Keyboard, AClickedSliderTakesArrowPageHomeAndEndKeys) {
  Window win;
  Activate(win.form.get());
  QScrollBar* bar = win.Find<QScrollBar>("HScroll8");  // 0..500, large change 25, at 150
  // Into the track right of the handle: one large change, and the focus.
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 22, bar->height() / 2));
  // 150 plus HScroll8's large change of 25.
  ASSERT_EQ(bar->value(), 175);
  EXPECT_TRUE(bar->hasFocus());
  struct Case {
    Qt::Key key;
    int value;
  };
  // As on a desktop slider: Right and Page Up increase.
  const Case cases[] = {{Qt::Key_Right, 176},    {Qt::Key_Left, 175}, {Qt::Key_PageUp, 200},
                        {Qt::Key_PageDown, 175}, {Qt::Key_End, 500},  {Qt::Key_Home, 0},
                        {Qt::Key_Right, 1}};
  // The keys run in sequence, each from the value the last one left, so End and Home reach the
  // 0..500 bounds and the final Right moves from 0 to 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    QTest::keyClick(bar, c.key);
    EXPECT_EQ(bar->value(), c.value);
    EXPECT_EQ(win.session.panel.HScroll8.Value(), c.value);
    EXPECT_EQ(win.Find<QLineEdit>("Text12")->text(), QString::number(c.value));
  }
}

TEST(Keyboard, EscClosesTheManual) {
  Window win;
  QTest::mouseClick(win.Find("Command7"), Qt::LeftButton);
  QWidget* manual = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == "Form2" && w->isVisible()) manual = w;
  }
  ASSERT_NE(manual, nullptr);
  Activate(manual);
  // Esc goes to the focused widget when there is one, as a user's key press would, and otherwise
  // to the manual itself.
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : manual,
                  Qt::Key_Escape);
  // Deferred deletes are processed before the check, so a manual deleted on close is gone from the
  // top-level list.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (QWidget* w : QApplication::topLevelWidgets()) {
    EXPECT_FALSE(w->objectName() == "Form2" && w->isVisible());
  }
}

}  // namespace
}  // namespace nb::test
