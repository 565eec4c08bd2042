// The width list's 「筆も拡大」: the pad brush chosen from its context menu, shown in its text,
// remembered from one start to the next and carried by presets.
#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>

#include "ui_test_support.h"

namespace nb::test {
namespace {

// Opens the width list's context menu; returns the state of its entry and, with `toggle`, clicks
// it.
bool WidthMenu(Window& win, bool toggle) {
  // The hook is given the menu the form builds. It records whether the entry was found and its
  // checked state before any trigger, so the return value is the state the menu showed.
  bool checked = false, found = false;
  win.form->SetMenuHook([&](QMenu* menu) {
    for (QAction* a : menu->actions()) {
      // Only the pad brush entry is looked at. found stays false, and the EXPECT below fails, if
      // the menu has no such entry.
      if (a->text() != QString::fromUtf8("筆も拡大")) continue;
      found = true;
      EXPECT_TRUE(a->isCheckable());
      checked = a->isChecked();
      if (toggle) a->trigger();
    }
  });
  auto* widths = win.Find<QComboBox>("RenderWidth");
  // A mouse context-menu event at the list's centre, with the matching global position, reaches
  // the form the same way a right click does.
  QContextMenuEvent event(QContextMenuEvent::Mouse, widths->rect().center(),
                          widths->mapToGlobal(widths->rect().center()));
  QApplication::sendEvent(widths, &event);
  // The hook is cleared before returning, because it captures this function's locals by reference.
  win.form->SetMenuHook({});
  EXPECT_TRUE(found);
  return checked;
}

// The list's item texts in order, for comparing whole lists.
QStringList Texts(const QComboBox* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts << list->itemText(i);
  return texts;
}

// Three windows in turn under one configuration. The first turns the pad brush on at 4096, the
// second finds it remembered and turns it off, and the third starts with the fine brush. While the
// brush is on, the chosen width and the photo-width entry (data 0) both carry the suffix.
TEST(PadBrushEntry, ShowsInTheListsTextAndComesBackAtTheNextStart) {
  FreshConfig config;
  {
    Window first;
    auto* widths = first.Find<QComboBox>("RenderWidth");
    EXPECT_FALSE(WidthMenu(first, false));
    EXPECT_EQ(first.session.brush, Brush::kFine);
    EXPECT_EQ(Texts(widths), (QStringList{"1024", "2048", "4096", QString::fromUtf8("写真の幅")}));
    // Entries are found by their data, the width in pixels, because their text changes while the
    // pad brush is on.
    widths->setCurrentIndex(widths->findData(4096));
    EXPECT_FALSE(WidthMenu(first, true));
    EXPECT_EQ(first.session.brush, Brush::kPad);
    EXPECT_EQ(widths->currentText(), QString::fromUtf8("4096・筆拡大"));
    EXPECT_EQ(widths->itemText(widths->findData(0)), QString::fromUtf8("写真の幅・筆拡大"));
    EXPECT_EQ(first.session.renderWidth, 4096);
  }
  {
    Window second;
    EXPECT_EQ(second.session.brush, Brush::kPad);
    EXPECT_EQ(second.Find<QComboBox>("RenderWidth")->currentText(),
              QString::fromUtf8("4096・筆拡大"));
    EXPECT_TRUE(WidthMenu(second, true));  // off again
    EXPECT_EQ(second.session.brush, Brush::kFine);
    EXPECT_EQ(second.Find<QComboBox>("RenderWidth")->currentText(), "4096");
  }
  Window third;
  EXPECT_EQ(third.session.brush, Brush::kFine);
  EXPECT_TRUE(third.messages.empty());
}

// Only the exact lowercase "pad" gives the pad brush. "Pad", "fine", an empty text and "1" all
// give the fine brush.
TEST(PadBrushEntry, AnythingButPadInTheSettingsFileIsTheFineBrush) {
  for (const char* text : {"pad", "Pad", "fine", "", "1"}) {
    SCOPED_TRACE(text);
    FreshConfig config;
    {
      // The inner scope destroys the QSettings object, which writes the file before the Window
      // reads it.
      QSettings settings(ui::Form1::SettingsFile(), QSettings::IniFormat);
      settings.setValue("render/brush", text);
    }
    Window win;
    EXPECT_EQ(win.session.brush == Brush::kPad, std::string(text) == "pad");
  }
}

// A preset saved with the pad brush on must contain "brush": "pad". The second window starts with
// the brush remembered on, so one toggle turns it off, and loading the preset turns it back on.
TEST(PadBrushEntry, APresetCarriesIt) {
  FreshConfig config;
  QTemporaryDir dir;
  const QString path = dir.filePath("brush.json");
  {
    Window win;
    WidthMenu(win, true);
    win.form->SavePresetTo(path);
  }
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().contains(R"("brush": "pad")"));
  Window other;
  EXPECT_TRUE(WidthMenu(other, true));  // remembered on; now off
  ASSERT_EQ(other.session.brush, Brush::kFine);
  other.form->LoadPresetFrom(path);
  EXPECT_EQ(other.session.brush, Brush::kPad);
}

}  // namespace
}  // namespace nb::test
