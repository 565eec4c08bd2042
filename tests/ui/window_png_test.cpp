// A PNG saved from the window carries what the batch mode's --like needs to paint it again.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <functional>

#include "batch/program.h"
#include "io/png_text.h"
#include "settings/like.h"
#include "ui/folder_lists.h"
#include "ui/saved_path.h"
#include "ui_test_support.h"

namespace nb::test {
namespace {

namespace fs = std::filesystem;

// Converts to RGB32 after loading, so two files compare by their pixel values alone, whatever
// format each decoded into. A file that fails to load gives a null image.
QImage Pixels(const fs::path& path) {
  return QImage(QString::fromStdString(path.string())).convertToFormat(QImage::Format_RGB32);
}

// Each case drives a fresh window through clicks and typed values that end in a save. The batch
// program then paints the same photo with --like pointing at that PNG, and must give identical
// pixels, that one file only, and the same text entries except Software.
TEST(WindowPng, NubarosPaintLikeRepaintsItPixelForPixel) {
  NB_NEED_PROGRAM();
  struct Case {
    const char* what;
    int w, h;
    // w and h size the photo each case gets; paint runs once that photo is open.
    std::function<void(Window&)> paint;  // after the choice, ending in a save
  } cases[] = {
      {"線描, a slider, 面描, 512x384 保存", 120, 90,
       [](Window& win) {
         QTest::mouseClick(win.Find("Command2"), Qt::LeftButton);
         win.Find<QScrollBar>("HScroll3")->setValue(40);  // contour density
         QTest::mouseClick(win.Find("Command3"), Qt::LeftButton);
         QTest::mouseClick(win.Find("Command6"), Qt::LeftButton);
       }},
      {"a typed box, お ま か せ, 1024x768 保存 of an upright portrait", 90, 120,
       [](Window& win) {
         auto* box = win.Find<QLineEdit>("Text37");  // blend, typed away from its slider
         box->setText("3");
         win.Find<QScrollBar>("HScroll5")->setValue(6);
         // The box gets 3 again after the scroll bar moves, so it ends holding the typed value
         // whatever the scroll bar's change wrote into it.
         box->setText("3");
         QTest::mouseClick(win.Find("Command4"), Qt::LeftButton);
         QTest::mouseClick(win.Find("Command9"), Qt::LeftButton);
       }},
      {"a 1024x768 保存 refused as too slender at 4096, then one at 1024", 30, 120,
       [](Window& win) {
         // Painted as it is, four times as tall as wide: after the portrait's warning.
         win.Find<QCheckBox>("Upright")->setChecked(false);
         win.Find<QCheckBox>("PhotoShape")->setChecked(true);
         // Dropping the portrait's warning leaves the refusal at 4096 as the only message counted
         // below.
         win.messages.clear();
         auto* widths = win.Find<QComboBox>("RenderWidth");
         widths->setCurrentIndex(widths->findData(4096));
         QTest::mouseClick(win.Find("Command2"), Qt::LeftButton);
         QTest::mouseClick(win.Find("Command9"), Qt::LeftButton);
         ASSERT_EQ(win.messages.size(), 1u);
         // rfind with position 0 returns 0 only when the message starts with that text, so this
         // checks its opening and allows anything after it.
         EXPECT_EQ(win.messages[0].rfind("写真が細長すぎます", 0), 0u) << win.messages[0];
         // Cleared again, because after paint the test requires no messages at all and the refusal
         // must not count against the 1024 save.
         win.messages.clear();
         widths->setCurrentIndex(widths->findData(1024));
         QTest::mouseClick(win.Find("Command9"), Qt::LeftButton);
       }},
      {"面描 undone and painted again, a blend undone, 512x384 保存", 120, 90,
       [](Window& win) {
         QTest::mouseClick(win.Find("Command2"), Qt::LeftButton);
         QTest::mouseClick(win.Find("Command3"), Qt::LeftButton);
         win.form->Undo();
         QTest::mouseClick(win.Find("Command3"), Qt::LeftButton);
         win.Find<QScrollBar>("HScroll5")->setValue(30);
         QTest::mouseClick(win.Find("Command5"), Qt::LeftButton);
         // Two undos and one redo walk back and forward through the history, so the saved PNG must
         // describe the state left after them, not every step that ran.
         win.form->Undo();
         win.form->Undo();
         win.form->Redo();
         QTest::mouseClick(win.Find("Command6"), Qt::LeftButton);
       }},
      {"お ま か せ stopped with Esc, then 面描 and 1024x768 保存", 120, 90,
       [](Window& win) {
         QTest::mouseClick(win.Find("Command2"), Qt::LeftButton);
         // Esc once the strokes are under way, as a key from the window system comes.
         QTimer poll;
         // The timer fires while the click below is still running, so the strokes have to keep the
         // event loop turning. Once the session's HScroll4 value reaches 100, the timer stops and
         // an Esc key press is queued for the button.
         QObject::connect(&poll, &QTimer::timeout, [&] {
           if (win.session.panel.HScroll4.Value() < 100) return;
           poll.stop();
           QCoreApplication::postEvent(
               win.Find("Command4"),
               new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
         });
         // An interval of 1 ms checks the value often enough that Esc lands while the strokes are
         // under way.
         poll.start(1);
         QTest::mouseClick(win.Find("Command4"), Qt::LeftButton);
         // A timer still active means the value never reached 100 before the click returned, so no
         // Esc was ever sent.
         EXPECT_FALSE(poll.isActive()) << "the strokes ended before the Esc";
         QTest::mouseClick(win.Find("Command3"), Qt::LeftButton);
         QTest::mouseClick(win.Find("Command9"), Qt::LeftButton);
       }},
      {"another photo painted first in the same window", 120, 90,
       [](Window& win) {
         // The list's current name is kept so the first photo can be reopened after the other one.
         const QString photo = win.Find<ui::FileList>("File1")->currentItem()->text();
         const QString other = win.form->property("otherPhoto").toString();
         auto* widths = win.Find<QComboBox>("RenderWidth");
         widths->setCurrentIndex(widths->findData(2048));
         win.form->OpenPhoto(other);
         QTest::mouseClick(win.Find("Command4"), Qt::LeftButton);
         QTest::mouseClick(win.Find("Command9"), Qt::LeftButton);
         widths->setCurrentIndex(widths->findData(1024));
         // Both photos sit in the same temporary folder, so joining the name to the other photo's
         // folder reopens the first one.
         win.form->OpenPhoto(QFileInfo(other).dir().filePath(photo));
         QTest::mouseClick(win.Find("Command4"), Qt::LeftButton);
         QTest::mouseClick(win.Find("Command9"), Qt::LeftButton);
       }},
      {"typed texts holding the step list's comma and percent sign", 120, 90,
       [](Window& win) {
         auto* box = win.Find<QLineEdit>("Text42");  // the light brightness border
         box->clear();
         // A comma in a typed number and a literal %2C in the combo's text must survive the trip
         // through the PNG; the text entry comparison at the end checks they come back as typed.
         QTest::keyClicks(box, "12,5");
         win.Find<QComboBox>("Combo1")->setEditText(QString::fromUtf8("加減,%2C"));
         QTest::mouseClick(win.Find("Command2"), Qt::LeftButton);
         QTest::mouseClick(win.Find("Command3"), Qt::LeftButton);
         QTest::mouseClick(win.Find("Command6"), Qt::LeftButton);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder and window per case keep settings, saves and outputs from carrying over.
    TempFolder dir;
    ASSERT_TRUE(MakePhoto(dir / "photo.jpg", c.w, c.h));
    // Wider and in other colours, its render filling grids beyond the photo's.
    ASSERT_TRUE(MakePhoto(dir / "other.jpg", 2 * c.w, c.h, 90));
    Window win;
    // Saves go to a subfolder so the batch output under again stays separate from them.
    win.session.saveFolder = dir / "window";
    fs::create_directory(win.session.saveFolder);
    // PNG and the upright box, as the next start would bring them back.
    win.Find<QCheckBox>("Upright")->setChecked(true);
    {
      // The inner block ends the QSettings object, which writes the value out before RunStartUp
      // reads the settings.
      QSettings settings(ui::Form1::SettingsFile(), QSettings::IniFormat);
      settings.setValue("save/png", true);
    }
    win.form->RunStartUp();
    // Kept on the form for the case that opens another photo first.
    win.form->setProperty("otherPhoto", QString::fromStdString((dir / "other.jpg").string()));
    win.form->OpenPhoto(QString::fromStdString((dir / "photo.jpg").string()));
    c.paint(win);
    ASSERT_EQ(win.messages, std::vector<std::string>{}) << "";
    const fs::path saved =
        QFile::encodeName(win.Find<ui::SavedPath>("SavedPath")->Path()).toStdString();
    ASSERT_EQ(saved.extension(), ".png");

    const test::Outcome again = RunProgram(
        {"paint", "-q", "--like", saved.string(), "-o", "again", "photo.jpg"}, dir.path());
    ASSERT_EQ(again.status, 0) << again.err;
    const fs::path repainted = dir / "again" / saved.filename();
    ASSERT_TRUE(fs::exists(repainted));
    EXPECT_EQ(Pixels(repainted), Pixels(saved));
    // Only the steps that ran: one painting, as the window saved one.
    EXPECT_EQ(NamesIn(dir / "again"), std::set<std::string>{saved.filename().string()});
    // The same entries but Software: the typed texts came back as they were typed.
    Result<io::PngTextEntries> a = io::ReadPngText(saved, settings::EntryKeywords()),
                               b = io::ReadPngText(repainted, settings::EntryKeywords());
    ASSERT_TRUE(a.ok() && b.ok());
    // Software is the one entry allowed to differ, so it is removed from both before the
    // comparison.
    std::erase_if(*a, [](const auto& e) { return e.first == "Software"; });
    std::erase_if(*b, [](const auto& e) { return e.first == "Software"; });
    EXPECT_EQ(*b, *a);
  }
}

}  // namespace
}  // namespace nb::test
