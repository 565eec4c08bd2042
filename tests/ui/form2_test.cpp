// The instructions window, and quitting.
#include "ui/form2.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "ui/fonts.h"
#include "ui_test_support.h"

namespace nb::test {
namespace {

// The window of that name, when it is shown.
QWidget* Shown(const char* name) {
  // The tests cover the manual window opened by Command7, the help page opened by F1 or by a
  // context menu, and quitting with Command1. Shown looks through the visible top-level windows by
  // object name, so the manual and help page count as present only while they are open. The quit
  // test runs the real event loop and uses a guard timer to end it if quitting never happens.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == name && w->isVisible()) return w;
  }
  return nullptr;
}

QWidget* ShownManual() { return Shown("Form2"); }
QWidget* ShownHelp() { return Shown("HelpPage"); }

TEST(Form2, Command7ShowsTheManualBesideTheMainWindow) {
  Window win;
  QTest::mouseClick(win.Find("Command7"), Qt::LeftButton);
  QWidget* manual = ShownManual();
  ASSERT_NE(manual, nullptr);
  EXPECT_EQ(manual->windowTitle(), QString::fromUtf8("ヌバロス　　ザルビントの取説"));
  EXPECT_EQ(manual->size(), QSize(1007, 597));
  EXPECT_FALSE(manual->isModal());
  // No modal widget is active, so the main window stays usable while the manual is open.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  const auto* text = manual->findChild<QPlainTextEdit*>("Text1");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->geometry(), QRect(8, 8, 993, 585));
  // The text can be edited; the reopen test relies on such edits being lost once the window is
  // closed.
  EXPECT_FALSE(text->isReadOnly());
  EXPECT_EQ(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(text->font().pixelSize(), 16);
  // The widget must hold ManualText exactly, with nothing added or dropped.
  EXPECT_EQ(text->toPlainText(), QString::fromUtf8(ui::ManualText()));
}

TEST(Form2, ManualTellsItsSectionsInOrderInTheProductsWords) {
  const QString text = QString::fromUtf8(ui::ManualText());
  const char* inOrder[] = {"線描",     "面描",     "取説：",   "１．画像",   "お ま か せ",
                           "２．線描", "線色・赤", "輪郭",     "明度境界",   "線色　％",
                           "３．面描", "加減",     "乗除",     "乱数",       "明るさ",
                           "面色　％", "４．",     "彩度調節", "元写真合成", "５．保存",
                           "NB5",      "NB1",      "６．終了", "終　了"};
  // Each word is searched from the position of the previous find, so the list must appear in this
  // order; a word found at that same position still passes.
  qsizetype at = 0;
  for (const char* word : inOrder) {
    const qsizetype found = text.indexOf(QString::fromUtf8(word), at);
    EXPECT_GE(found, at) << word << " missing or out of order";
    // A missing word leaves at unchanged, so it fails on its own without upsetting the order
    // checks on the words after it.
    if (found >= 0) at = found;
  }
  const QStringList lines = text.split('\n');
  // The pattern matches only whole lines of ten or more full-width dashes.
  EXPECT_EQ(lines.filter(QRegularExpression("^－{10,}$")).size(), 2);  // the two dash lines
  EXPECT_FALSE(text.contains(QString::fromUtf8("ドライブＣ")));
  // Lengths are counted in UTF-16 code units, as QString stores them.
  EXPECT_GE(text.size(), 3500);
  EXPECT_LE(text.size(), 6000);
}

TEST(Form2, ClosingTheManualKeepsTheProgramAndReopensItFresh) {
  Window win;
  QTest::mouseClick(win.Find("Command7"), Qt::LeftButton);
  QWidget* manual = ShownManual();
  ASSERT_NE(manual, nullptr);
  manual->findChild<QPlainTextEdit*>("Text1")->setPlainText("edited");
  manual->close();
  // Posted deferred deletes are processed here, so any deleteLater caused by closing runs before
  // the window is reopened.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(win.form->isVisible());
  EXPECT_EQ(ShownManual(), nullptr);

  QTest::mouseClick(win.Find("Command7"), Qt::LeftButton);
  ASSERT_NE(ShownManual(), nullptr);
  // The reopened manual shows ManualText again, not the "edited" text set before closing.
  EXPECT_EQ(ShownManual()->findChild<QPlainTextEdit*>("Text1")->toPlainText(),
            QString::fromUtf8(ui::ManualText()));
}

TEST(HelpPage, F1AndTheControlAreasMenuOpenThePageOnEachAddition) {
  Window win;
  // The form is made the active window first, so the F1 key is delivered to it.
  QApplication::setActiveWindow(win.form.get());
  QTest::keyClick(win.form.get(), Qt::Key_F1);
  QWidget* page = ShownHelp();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->windowTitle(), QString::fromUtf8("追加機能の説明"));
  const QString text = page->findChild<QPlainTextEdit*>("HelpText")->toPlainText();
  for (const char* topic : {"4096", "縦長で保存", "写真の形で描く", "描画を記録", "保存先",
                            "PNG で保存", "Ctrl+Shift+S", "Ctrl+Shift+O", "ドラッグ",
                            "マウスのボタンを押している間", "ダブルクリック", "Esc"}) {
    EXPECT_TRUE(text.contains(QString::fromUtf8(topic))) << topic;
  }
  page->close();
  ASSERT_EQ(ShownHelp(), nullptr);

  // The hook runs in place of showing the menu and triggers its last action at once, which must
  // open the help page.
  win.form->SetMenuHook([](QMenu* menu) { menu->actions().back()->trigger(); });
  // Below HScroll3: its box ends at (304, 264), so the point (304, 267) lies in the gap before
  // HScroll7 at y 272.
  const QPoint at = win.Find("HScroll3")->geometry().bottomLeft() + QPoint(0, 3);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, win.form->mapToGlobal(at));
  QApplication::sendEvent(win.form.get(), &event);
  EXPECT_NE(ShownHelp(), nullptr);
  // Destroying the main window must also take the help page away.
  win.form.reset();
  EXPECT_EQ(ShownHelp(), nullptr);
}

TEST(Form1, Command1QuitsClosingAllWindows) {
  Window win;
  QTest::mouseClick(win.Find("Command7"), Qt::LeftButton);
  ASSERT_NE(ShownManual(), nullptr);
  // The click is queued so it runs after exec() starts, since quitting needs a running loop to
  // return from.
  QTimer::singleShot(0, win.form.get(),
                     [&] { QTest::mouseClick(win.Find("Command1"), Qt::LeftButton); });
  QTimer guard;  // a quit that never comes fails instead of hanging
  guard.setSingleShot(true);
  // Exit code 3 marks a timeout, so the check on exec() below fails instead of passing.
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(3); });
  guard.start(5000);
  // exec() returns 0 only when Command1 ends the loop normally.
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_FALSE(win.form->isVisible());
  EXPECT_EQ(ShownManual(), nullptr);
}

}  // namespace
}  // namespace nb::test
