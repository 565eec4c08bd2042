// Widgets and the control panel follow each other; typing never moves a slider.
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include "core/choose_picture.h"
#include "ui_test_support.h"

namespace nb::test {
namespace {

// Tests check that the main window's Qt widgets and the session's control panel model stay in
// step, reaching widgets through the test Window's Find and the model through session.panel. A
// widget change is checked in the model and in the value box paired with that slider. A model
// change made through SetValue, SetText or SetMax is checked on the widget. The pad test also
// checks that Progress carries widened ranges to the pad's scroll bars, and that scrolling them
// offsets the pad widget.
TEST(Form1Binding, MovingASliderWritesItsBox) {
  struct Case {
    const char* slider;
    int value;
    const char* box;
    const char* text;
  };
  // Each case pairs a slider with the box that shows its value; HScroll6 goes to -20, its minimum,
  // so the box text must keep the minus sign.
  const Case cases[] = {
      {"HScroll6", -20, "Text1", "-20"}, {"HScroll3", 40, "Text5", "40"},
      {"HScroll14", 10, "Text35", "10"}, {"HScroll13", 1000, "Text29", "1000"},
      {"HScroll16", 77, "Text45", "77"}, {"HScroll5", 3, "Text37", "3"},
  };
  Window win;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slider);
    win.Find<QScrollBar>(c.slider)->setValue(c.value);
    // No event loop runs between setValue and this check, so the widget must update the model at
    // once.
    EXPECT_EQ(win.session.panel.FindSlider(c.slider)->Value(), c.value);
    EXPECT_EQ(win.Find<QLineEdit>(c.box)->text(), QString::fromUtf8(c.text));
  }
}

TEST(Form1Binding, ClickIntoTheTrackMovesByTheLargeChange) {
  struct Case {
    const char* slider;
    int before, after;
  };
  // Each expected value is the start value plus that slider's large change: 0+10 for HScroll7, 5+1
  // = 6 for HScroll14 (range 1..10), and 150+25 for HScroll8.
  const Case cases[] = {{"HScroll7", 0, 10}, {"HScroll14", 5, 6}, {"HScroll8", 150, 175}};
  Window win;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slider);
    QScrollBar* bar = win.Find<QScrollBar>(c.slider);
    ASSERT_EQ(bar->value(), c.before);
    // Just left of the right arrow: in the track, right of the handle.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 22, bar->height() / 2));
    // One click must change the value once, not repeatedly, and the model must end at the same
    // value as the widget.
    EXPECT_EQ(bar->value(), c.after);
    EXPECT_EQ(win.session.panel.FindSlider(c.slider)->Value(), c.after);
  }
}

TEST(Form1Binding, TypingIntoABoxLeavesItsSlider) {
  Window win;
  QLineEdit* box = win.Find<QLineEdit>("Text12");
  box->selectAll();
  // The box starts at "150"; selectAll makes the typed keys replace it, so the model reads "300"
  // and not "150300".
  QTest::keyClicks(box, "300");
  EXPECT_EQ(win.session.panel.Text12.Text(), "300");
  // 300 lies inside HScroll8's 0..500 range, so staying at 150 shows the box is not fed back into
  // the slider; it is not a clamp.
  EXPECT_EQ(win.session.panel.HScroll8.Value(), 150);
  EXPECT_EQ(win.Find<QScrollBar>("HScroll8")->value(), 150);
}

TEST(Form1Binding, ChangesOfTheModelReachTheWidgets) {
  Window win;
  ControlPanel& p = win.session.panel;
  p.HScroll9.SetValue(400);
  EXPECT_EQ(win.Find<QScrollBar>("HScroll9")->value(), 400);
  p.HScroll4.SetValue(640);  // progress, as the stroke painter moves it
  EXPECT_EQ(win.Find<QScrollBar>("HScroll4")->value(), 640);
  // Text13 is the box for HScroll9, so the 400 set on the model earlier must also have reached it.
  EXPECT_EQ(win.Find<QLineEdit>("Text13")->text(), "400");
  p.Text36.SetText("120");
  EXPECT_EQ(win.Find<QLineEdit>("Text36")->text(), "120");
  p.Combo1.SetText("乱数");
  EXPECT_EQ(win.Find<QComboBox>("Combo1")->currentText(), QString::fromUtf8("乱数"));
  p.Combo2.SetText("自由");
  EXPECT_EQ(win.Find<QComboBox>("Combo2")->currentText(), QString::fromUtf8("自由"));
  // A value pulled down by a lower maximum shows the new range too.
  p.HScroll3.SetMax(50);
  EXPECT_EQ(win.Find<QScrollBar>("HScroll3")->maximum(), 50);
  // HScroll3 starts at 85, so a maximum of 50 pulls its value down to 50, and the box must show 50
  // and not 85.
  EXPECT_EQ(win.Find<QLineEdit>("Text5")->text(), "50");
}

TEST(Form1Binding, ListsWriteTheirTextPickedOrTyped) {
  Window win;
  QComboBox* combo = win.Find<QComboBox>("Combo1");
  // Picking index 0 writes that item's text, the first of Combo1's three start-up items, into the
  // model.
  combo->setCurrentIndex(0);
  EXPECT_EQ(win.session.panel.Combo1.Text(), "加減");
  combo->lineEdit()->selectAll();
  QTest::keyClicks(combo->lineEdit(), "abc");
  EXPECT_EQ(win.session.panel.Combo1.Text(), "abc");
  // The model follows the typed text while the list keeps its three start-up items.
  EXPECT_EQ(combo->count(), 3);  // typed text is not added to the list
}

TEST(Form1Binding, PadFollowsItsScrollBarsAndProgressShowsWiderRanges) {
  Window win;
  ControlPanel& p = win.session.panel;
  // As a full-size render does: wider ranges, no value change.
  p.HScroll17.SetMax(511);
  p.HScroll17.SetLargeChange(102);
  p.VScroll2.SetMax(383);
  // The ranges are set only on the model; the widget checks come after Progress, so Progress must
  // push them to the scroll bars.
  win.services.Progress();
  const QScrollBar* h = win.Find<QScrollBar>("HScroll17");
  EXPECT_EQ(h->maximum(), 511);
  EXPECT_EQ(h->pageStep(), 102);
  EXPECT_EQ(win.Find<QScrollBar>("VScroll2")->maximum(), 383);

  win.Find<QScrollBar>("HScroll17")->setValue(100);
  win.Find<QScrollBar>("VScroll2")->setValue(40);
  // The pad sits at the negated scroll values: 100 across and 40 down put its top-left corner at
  // (-100, -40) inside its container.
  EXPECT_EQ(win.Find("Picture4")->pos(), QPoint(-100, -40));
}

}  // namespace
}  // namespace nb::test
