// Undo and redo in the window, through its keys and its menu: every kind of step taken back
// and done again, the random draws going on, the oldest steps dropped under a small budget.
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "core/session.h"
#include "robustness/session_state.h"
#include "ui/folder_lists.h"
#include "ui/saved_path.h"
#include "ui_test_support.h"

namespace nb::test {
namespace {

// The session and what the window shows of it: the boxes of the free band and the file
// list's choice.
SessionState Shown(Window& win) {
  SessionState state = StateOf(win.session, true);
  state["upright"] = win.Find<QCheckBox>("Upright")->isChecked() ? "1" : "0";
  state["photoShape"] = win.Find<QCheckBox>("PhotoShape")->isChecked() ? "1" : "0";
  const auto* files = win.Find<QListWidget>("File1");
  state["file list"] = files->currentItem() ? files->currentItem()->text().toStdString() : "";
  return state;
}

struct Painted : Window {
  QTemporaryDir dir;
  Painted() {
    session.saveFolder = QFile::encodeName(dir.path()).toStdString();
    EXPECT_TRUE(WritePicture(dir.filePath("a.png"), 80, 60, QColor(200, 90, 30)));
    EXPECT_TRUE(WritePicture(dir.filePath("b.png"), 60, 90, QColor(30, 90, 200)));
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->OpenPhoto(dir.filePath("a.png"));
    Click("Command2");
  }
  void Click(const char* name) { QTest::mouseClick(Find(name), Qt::LeftButton); }
  void Keys(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(form.get(), key, modifiers);
  }
  void Undo() { Keys(Qt::Key_Z, Qt::ControlModifier); }
  void Redo() { Keys(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }
  // The undo and redo entries of the control area's menu, as its right click shows them.
  struct Entries {
    bool undo = false, redo = false;
    std::string undoText, redoText;
  };
  Entries Menu() {
    Entries e;
    form->SetMenuHook([&e](QMenu* menu) {
      const auto* undo = menu->findChild<QAction*>("Undo");
      const auto* redo = menu->findChild<QAction*>("Redo");
      if (!undo || !redo) return;
      e = {undo->isEnabled(), redo->isEnabled(), undo->text().toStdString(),
           redo->text().toStdString()};
    });
    const QPoint inside(60, 300);
    QContextMenuEvent event(QContextMenuEvent::Mouse, inside, form->mapToGlobal(inside));
    QApplication::sendEvent(form.get(), &event);
    return e;
  }
};

TEST(Undo, EveryKindOfStepIsTakenBackAndDoneAgain) {
  struct Case {
    const char* step;
    bool portraitFirst;  // the step is taken on the portrait b.png, lines drawn
    std::function<void(Painted&)> take;
    const char* undoneLeaves = "";                  // what an undo leaves changed
    std::function<void(Painted&)> setUp = nullptr;  // before the state to come back to
  } const cases[] = {
      {"線描", false, [](Painted& w) { w.Click("Command2"); }},
      {"面描", false, [](Painted& w) { w.Click("Command3"); }},
      {"お ま か せ", false, [](Painted& w) { w.Click("Command4"); }},
      // A slider moved before a command is no step of its own: the undo keeps it moved.
      {"彩度調節　％", false,
       [](Painted& w) {
         w.Find<QScrollBar>("HScroll6")->setValue(15);
         w.Click("Command8");
       },
       "HScroll6: 0 in -20..20 by 5 -> 15 in -20..20 by 5\nText1: 0 -> 15\n"},
      // The photo's values pushed past a byte by two before: kept wider.
      {"彩度調節　％", false, [](Painted& w) { w.Click("Command8"); }, "",
       [](Painted& w) {
         w.Find<QScrollBar>("HScroll6")->setValue(15);
         w.Click("Command8");
         w.Click("Command8");
       }},
      {"元写真合成", false,
       [](Painted& w) {
         w.Find<QScrollBar>("HScroll5")->setValue(4);
         w.Click("Command5");
       },
       "HScroll5: 0 in 0..10 by 1 -> 4 in 0..10 by 1\nText37: 0 -> 4\n"},
      {"512x384 保存", false, [](Painted& w) { w.Click("Command6"); }},
      {"1024x768 保存", false, [](Painted& w) { w.Click("Command9"); }},
      {"写真の選択", false, [](Painted& w) { w.form->OpenPhoto(w.dir.filePath("b.png")); }},
      {"縦長で保存", true, [](Painted& w) { w.Find<QCheckBox>("Upright")->setChecked(true); }},
      {"写真の形で描く", true,
       [](Painted& w) { w.Find<QCheckBox>("PhotoShape")->setChecked(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    Painted win;
    win.form->SetAskHook([](const QString&) { return true; });
    win.Click("Command3");
    if (c.portraitFirst) {
      win.form->OpenPhoto(win.dir.filePath("b.png"));
      win.Click("Command2");
    }
    if (c.setUp) c.setUp(win);
    win.messages.clear();
    const SessionState before = Shown(win);
    c.take(win);
    const SessionState after = Shown(win);
    ASSERT_NE(Differences(before, after), "");
    const Painted::Entries entries = win.Menu();
    EXPECT_TRUE(entries.undo);
    EXPECT_EQ(entries.undoText, std::string("元に戻す：") + c.step);
    EXPECT_FALSE(entries.redo);

    win.Undo();
    EXPECT_EQ(Differences(before, Shown(win)), c.undoneLeaves);
    EXPECT_EQ(win.Menu().redoText, std::string("やり直す：") + c.step);
    win.Redo();
    EXPECT_EQ(Differences(after, Shown(win)), "");
    win.Undo();
    win.Keys(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Differences(after, Shown(win)), "");
  }
}

// Esc after the pass's first row: the rows it changed and those it did not reach both as
// before, on the photo as sampled, saturated once, and twice (its values past a byte).
TEST(Undo, ASaturationStoppedByEscLeavesTheStateBeforeIt) {
  Painted win;
  win.Find<QScrollBar>("HScroll6")->setValue(15);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const SessionState before = Shown(win);
    // The window takes events at the pass's first row when it has not for a while.
    QTest::qWait(50);
    QTimer esc;
    QObject::connect(&esc, &QTimer::timeout, [&] {
      if (QApplication::overrideCursor() == nullptr) return;  // not running yet
      esc.stop();
      QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(win.Find("Command8"), &key);
    });
    esc.start(0);
    win.Click("Command8");
    ASSERT_FALSE(esc.isActive()) << "the saturation ended before the Esc";
    EXPECT_EQ(win.Find<ui::SavedPath>("SavedPath")->text(), QString::fromUtf8("中止しました"));
    EXPECT_EQ(Differences(before, Shown(win)), "");
    win.Click("Command8");  // done whole this time, for the next round
  }
}

TEST(Undo, ASurfaceUndonePaintsNewStrokes) {
  Painted win;
  win.Click("Command3");
  const SessionState first = Shown(win);
  win.Undo();
  win.Click("Command3");
  const SessionState second = Shown(win);
  EXPECT_NE(first.at("Picture4.shown"), second.at("Picture4.shown"));
  EXPECT_NE(first.at("grid.Paint"), second.at("grid.Paint"));
  // A new step leaves nothing to redo.
  EXPECT_FALSE(win.Menu().redo);
  EXPECT_EQ(win.Menu().redoText, "やり直す");
}

TEST(Undo, AValueBoxWithTheFocusUndoesItsOwnText) {
  Painted win;
  win.Click("Command3");
  const SessionState painted = Shown(win);
  auto* box = win.Find<QLineEdit>("Text37");
  box->setFocus();
  const QString was = box->text();
  QTest::keyClicks(box, "7");
  ASSERT_NE(box->text(), was);
  QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(box->text(), was);
  // The painting stays: the keys were the box's.
  EXPECT_EQ(Shown(win).at("Picture4.shown"), painted.at("Picture4.shown"));
}

TEST(Undo, TheOldestStepsGoUnderASmallBudget) {
  Painted win;
  win.Click("Command3");
  std::vector<SessionState> states{Shown(win)};
  const size_t before = win.form->UndoBytes();
  win.Find<QScrollBar>("HScroll5")->setValue(10);
  win.Click("Command5");
  states.push_back(Shown(win));
  // Room for about two steps of a blend's size.
  win.form->SetUndoBudget((win.form->UndoBytes() - before) * 5 / 2);
  for (int level : {20, 40, 60, 80}) {
    win.Find<QScrollBar>("HScroll5")->setValue(level);
    win.Click("Command5");
    states.push_back(Shown(win));
  }
  EXPECT_LE(win.form->UndoBytes(), win.form->UndoBudget());
  int undone = 0;
  while (win.Menu().undo) {
    win.Undo();
    ++undone;
  }
  ASSERT_GE(undone, 1);
  ASSERT_LT(undone, 5);
  // Each undo went one step back, as far as the history reached.
  EXPECT_EQ(Differences(states[states.size() - 1 - undone], Shown(win)), "");
}

}  // namespace
}  // namespace nb::test
