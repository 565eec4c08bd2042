// The main window's controls at the places of the layout (pixels = twips / 15).
#include <QComboBox>
#include <QFontInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include "ui/fonts.h"
#include "ui_test_support.h"

namespace nb::test {
namespace {

// The tests check the main window against a fixed table of layout rectangles and texts, then
// against palette colours, alignments, font weights and fonts. Each Placed entry names a widget
// found through the test Window, gives an optional fixed text, and gives its expected geometry in
// form coordinates. The first test walks the table and checks each widget's parent, geometry and
// visibility, plus its text as read by TextOf where the entry has one. Other tests cover the
// window caption, fixed size and background, the pad's place inside its container, and the hidden
// source-view scroll bars. The last test checks that the layout font names resolve to installed
// fonts with the expected pixel size and a test glyph.
struct Placed {
  const char* name;
  const char* text;  // nullptr: no fixed text
  // Expected QWidget::geometry as x, y, width, height relative to the form.
  QRect px;
};

// clang-format off
const Placed kControls[] = {
    // Top area.
    {"Text32", "　　画像（.JPG .BMP）の選択", {8, 8, 457, 22}},
    {"Dir1", nullptr, {8, 32, 225, 142}},
    {"File1", nullptr, {240, 32, 225, 141}},
    {"Image1", nullptr, {472, 8, 217, 161}},
    {"Text30", "幅", {696, 8, 33, 22}},    {"Text2", nullptr, {728, 8, 41, 22}},
    {"Text31", "高さ", {696, 32, 33, 22}}, {"Text3", nullptr, {728, 32, 41, 24}},
    {"Text22", "明さ", {696, 72, 33, 22}}, {"Text36", nullptr, {728, 72, 41, 22}},
    {"Text8", "赤", {696, 96, 33, 22}},    {"Text15", nullptr, {728, 96, 41, 22}},
    {"Text9", "緑", {696, 120, 33, 22}},   {"Text16", nullptr, {728, 120, 41, 22}},
    {"Text11", "青", {696, 144, 33, 22}},  {"Text17", nullptr, {728, 144, 41, 22}},
    {"Text48", "  画像（ .BMP）の保存", {776, 8, 233, 24}},
    {"Command6", "512x384 保存", {776, 32, 113, 25}},
    {"Command9", "1024x768 保存", {896, 32, 113, 25}},
    {"Command7", "取　説", {776, 144, 113, 23}},
    {"Command1", "終　了", {896, 144, 113, 23}},
    {"Command4", "お ま か せ", {8, 184, 457, 25}},
    // Settings rows.
    {"Text38", "種類", {80, 216, 57, 22}},      {"Combo2", nullptr, {304, 216, 161, 23}},
    {"Text6", "輪郭", {152, 248, 65, 22}},      {"Text7", "粗密", {224, 248, 41, 22}},
    {"Text5", nullptr, {264, 248, 41, 22}},     {"HScroll3", nullptr, {304, 248, 161, 17}},
    {"Text40", "明", {240, 272, 25, 22}},       {"Text42", nullptr, {264, 272, 41, 22}},
    {"HScroll7", nullptr, {304, 272, 161, 17}}, {"Text47", "粗密", {80, 280, 57, 22}},
    {"Text46", "明度境界", {152, 296, 65, 25}}, {"Text41", "中", {240, 296, 25, 22}},
    {"Text43", nullptr, {264, 296, 41, 22}},    {"HScroll15", nullptr, {304, 296, 161, 17}},
    {"Text44", "暗", {240, 320, 25, 22}},       {"Text45", nullptr, {264, 320, 41, 22}},
    {"HScroll16", nullptr, {304, 320, 161, 17}},
    {"Text18", "赤", {240, 352, 25, 22}},       {"Text12", nullptr, {264, 352, 41, 22}},
    {"HScroll8", nullptr, {304, 352, 161, 17}}, {"Text23", "線色 ％", {80, 376, 57, 22}},
    {"Text19", "緑", {240, 376, 25, 22}},       {"Text13", nullptr, {264, 376, 41, 22}},
    {"HScroll9", nullptr, {304, 376, 161, 17}}, {"Text20", "青", {240, 400, 25, 22}},
    {"Text14", nullptr, {264, 400, 41, 22}},    {"HScroll10", nullptr, {304, 400, 161, 17}},
    {"Command8", "彩度調節　％", {80, 432, 97, 22}},
    {"Text1", nullptr, {264, 432, 41, 19}},     {"HScroll6", nullptr, {304, 432, 161, 17}},
    {"Text39", "種類", {80, 464, 57, 22}},      {"Combo1", nullptr, {304, 464, 161, 23}},
    {"Text33", "粗密", {80, 504, 57, 22}},      {"Text35", nullptr, {264, 504, 41, 22}},
    {"HScroll14", nullptr, {304, 504, 161, 17}},
    {"Text24", "赤", {240, 536, 25, 22}},       {"Text27", nullptr, {264, 536, 41, 22}},
    {"HScroll11", nullptr, {304, 536, 161, 17}}, {"Text21", "面色 ％", {80, 560, 57, 22}},
    {"Text25", "緑", {240, 560, 25, 22}},       {"Text28", nullptr, {264, 560, 41, 22}},
    {"HScroll12", nullptr, {304, 560, 161, 17}}, {"Text26", "青", {240, 584, 25, 22}},
    {"Text29", nullptr, {264, 584, 41, 22}},    {"HScroll13", nullptr, {304, 584, 161, 17}},
    {"Command5", "元写真合成", {80, 616, 97, 22}},
    {"Text37", nullptr, {264, 616, 41, 22}},    {"HScroll5", nullptr, {304, 616, 161, 17}},
    {"Command2", "線描", {16, 296, 49, 25}},    {"Command3", "面描", {16, 520, 49, 25}},
    // Sketch-pad area.
    {"Picture2", nullptr, {472, 184, 520, 385}},
    {"VScroll2", nullptr, {1000, 184, 9, 385}},
    {"HScroll17", nullptr, {472, 576, 521, 9}},
    {"Text4", nullptr, {472, 592, 57, 22}},     {"HScroll2", nullptr, {528, 592, 481, 17}},
    {"Text10", nullptr, {472, 616, 57, 22}},    {"HScroll4", nullptr, {528, 616, 481, 17}},
    // Decorative lines.
    {"Line1", nullptr, {472, 8, 217, 1}},    {"Line2", nullptr, {472, 8, 1, 161}},
    {"Line3", nullptr, {472, 168, 217, 1}},  {"Line4", nullptr, {688, 8, 1, 161}},
    {"Line24", nullptr, {8, 176, 1001, 2}},  {"Line6", nullptr, {8, 296, 2, 249}},
    {"Line8", nullptr, {72, 216, 1, 185}},   {"Line12", nullptr, {64, 304, 9, 1}},
    {"Line17", nullptr, {136, 224, 169, 1}}, {"Line9", nullptr, {144, 248, 1, 73}},
    {"Line16", nullptr, {136, 288, 9, 1}},   {"Line20", nullptr, {216, 256, 17, 1}},
    {"Line21", nullptr, {216, 304, 17, 1}},  {"Line7", nullptr, {232, 272, 1, 73}},
    {"Line23", nullptr, {136, 384, 97, 1}},  {"Line5", nullptr, {232, 352, 1, 73}},
    {"Line18", nullptr, {176, 440, 89, 1}},  {"Line10", nullptr, {72, 464, 1, 121}},
    {"Line13", nullptr, {64, 528, 9, 1}},    {"Line22", nullptr, {136, 472, 169, 1}},
    {"Line15", nullptr, {136, 512, 129, 1}}, {"Line14", nullptr, {120, 568, 113, 1}},
    {"Line11", nullptr, {232, 536, 1, 73}},  {"Line19", nullptr, {176, 624, 89, 1}},
    {"Line26", nullptr, {336, 552, 1, 57}},  {"Line25", nullptr, {384, 552, 1, 57}},
};
// clang-format on

QString TextOf(const QWidget* w) {
  // Only line edits and push buttons yield text; any other widget type gives an empty string, so a
  // table entry with text on such a widget would fail.
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
  if (auto* b = qobject_cast<const QPushButton*>(w)) return b->text();
  return {};
}

TEST(Form1Layout, EveryControlStandsAtItsPlaceWithItsText) {
  Window win;
  for (const Placed& c : kControls) {
    SCOPED_TRACE(c.name);
    // Find can yield null, and the ASSERT ends the test at the first missing name before the
    // widget is used.
    const QWidget* w = win.Find(c.name);
    ASSERT_NE(w, nullptr);
    // Each control, decorative lines included, must be a direct child of the form, so its geometry
    // is in form coordinates.
    EXPECT_EQ(w->parentWidget(), win.form.get());
    EXPECT_EQ(w->geometry(), c.px);
    // isVisible is true only when every ancestor is shown too, so this also requires the form
    // itself to be shown.
    EXPECT_TRUE(w->isVisible());
    if (c.text) {
      EXPECT_EQ(TextOf(w), QString::fromUtf8(c.text));
    }
  }
}

TEST(Form1Layout, WindowHasItsCaptionFixedSizeAndWhiteBackground) {
  Window win;
  EXPECT_EQ(win.form->windowTitle(), QString::fromUtf8("ヌバロス　　　　ザルビント"));
  EXPECT_EQ(win.form->size(), QSize(1016, 649));
  // Equal minimum and maximum sizes mean the user cannot resize the window.
  EXPECT_EQ(win.form->minimumSize(), win.form->maximumSize());
  EXPECT_EQ(win.form->palette().color(QPalette::Window), QColor(Qt::white));
}

TEST(Form1Layout, PadStartsAtTheContainersCornerAtLayoutSize) {
  Window win;
  const QWidget* pad = win.Find("Picture4");
  ASSERT_NE(pad, nullptr);
  // The pad has the full 1024x768 picture size, far larger than its 520x385 container, so only
  // part of it is seen at a time.
  EXPECT_EQ(pad->geometry(), QRect(0, 0, 1024, 768));
  // The pad scrolls inside the container's border, so the border stays whole.
  const QWidget* container = win.Find("Picture2");
  EXPECT_TRUE(container->isAncestorOf(pad));
  // The pad's parent is 516 wide, 4 less than the 520-wide Picture2, so the pad sits in an inner
  // area within Picture2's border rather than directly in Picture2.
  EXPECT_EQ(pad->parentWidget()->geometry().width(), 516);
}

TEST(Form1Layout, SourceViewScrollBarsAreNeverSeen) {
  Window win;
  for (const char* name : {"HScroll1", "VScroll1"}) {
    SCOPED_TRACE(name);
    ASSERT_NE(win.Find(name), nullptr);
    // These bars must exist, since the start-up test reads their ranges, yet they must stay
    // hidden.
    EXPECT_FALSE(win.Find(name)->isVisible());
  }
  // The table gives VScroll2 a box 9 wide and 385 tall, which fits only a vertical bar.
  EXPECT_EQ(win.Find<QScrollBar>("VScroll2")->orientation(), Qt::Vertical);
}

TEST(Form1Layout, ColoursOfTheLayout) {
  Window win;
  struct Colour {
    const char* name;
    QPalette::ColorRole role;
    QColor expected;
  };
  // Line edits and combo boxes are checked on their Text role and buttons on their Button role.
  const Colour cases[] = {
      {"Text5", QPalette::Text, {0, 192, 192}},
      {"Text42", QPalette::Text, {128, 128, 128}},
      {"Text12", QPalette::Text, {255, 0, 0}},
      {"Text14", QPalette::Text, {0, 128, 128}},
      {"Text20", QPalette::Text, {0, 192, 192}},
      {"Text21", QPalette::Text, {255, 128, 0}},
      {"Text23", QPalette::Text, {0, 192, 0}},
      {"Text35", QPalette::Text, {128, 128, 0}},
      {"Combo2", QPalette::Text, {0, 255, 255}},
      {"Combo1", QPalette::Text, {192, 192, 0}},
      {"Command2", QPalette::Button, {0, 192, 192}},
      {"Command1", QPalette::Button, {255, 255, 255}},
  };
  for (const Colour& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(win.Find(c.name)->palette().color(c.role), c.expected);
  }
}

TEST(Form1Layout, ValueBoxesAreRightAlignedAndHeadingsCentredBold) {
  Window win;
  for (const char* name : {"Text2", "Text5", "Text1", "Text29", "Text37"}) {
    SCOPED_TRACE(name);
    // Tested as a bit mask, so right alignment combined with a vertical alignment flag still
    // passes.
    EXPECT_TRUE(win.Find<QLineEdit>(name)->alignment() & Qt::AlignRight);
  }
  for (const char* name : {"Text32", "Text48"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(win.Find<QLineEdit>(name)->alignment() & Qt::AlignHCenter);
    // The headings are line edits too, so their alignment and bold font are both read from the
    // QLineEdit.
    EXPECT_TRUE(win.Find(name)->font().bold());
  }
  for (const char* name : {"Command4", "Command2", "Command3"}) {
    EXPECT_TRUE(win.Find(name)->font().bold()) << name;
  }
  // Command6 is a button that must keep the normal weight.
  EXPECT_FALSE(win.Find("Command6")->font().bold());
}

TEST(Form1Layout, LayoutFontsResolveToInstalledJapaneseFonts) {
  // App() runs before any font is queried, since QFontInfo and QFontMetrics need an application;
  // no Window is built here.
  App();
  struct Case {
    QFont font;
    const char* layoutName;
    int pixels;
  };
  const Case cases[] = {{ui::WindowFont(), ui::kPGothic, 15},
                        {ui::ManualFont(), ui::kPGothic, 16},
                        {ui::PadFont(), ui::kGothic, 27}};
  for (const Case& c : cases) {
    const QFontInfo info(c.font);
    SCOPED_TRACE(info.family().toStdString());
    // The resolved family must be among the substitutes registered for the layout font name,
    // compared case-insensitively, so a fallback to an unrelated family fails.
    EXPECT_TRUE(QFont::substitutes(QString::fromUtf8(c.layoutName))
                    .contains(info.family(), Qt::CaseInsensitive));
    // Each role has its own pixel size: 15 for the window, 16 for the manual and 27 for the pad.
    EXPECT_EQ(info.pixelSize(), c.pixels);
    EXPECT_TRUE(QFontMetrics(c.font).inFont(QChar(0x5E45)));  // 幅
  }
}

}  // namespace
}  // namespace nb::test
