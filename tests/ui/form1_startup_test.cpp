// The start-up state as the widgets show it.
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>

#include "ui_test_support.h"

namespace nb::test {
namespace {

// Tests build a fresh Window and read its start-up state directly from the widgets: value box
// texts, slider ranges and steps, combo items and editable text, tooltips, the pad's first image
// and the folder list's current entry. Each test is a table of widget names with expected values,
// and SCOPED_TRACE names the entry that fails.
TEST(Form1StartUp, ValueBoxesShowTheStartValuesOfTheirSliders) {
  Window win;
  const std::pair<const char*, const char*> cases[] = {
      {"Text5", "85"},   {"Text42", "0"},     {"Text43", "0"},      {"Text45", "0"},
      {"Text12", "150"}, {"Text13", "150"},   {"Text14", "150"},    {"Text1", "0"},
      {"Text35", "5"},   {"Text27", "250"},   {"Text28", "250"},    {"Text29", "250"},
      {"Text37", "0"},   {"Text4", "計算中"}, {"Text10", "面描中"}, {"Text2", ""},
      {"Text3", ""},     {"Text36", ""},      {"Text15", ""},       {"Text16", ""},
      {"Text17", ""},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    // The boxes beside the size and colour captions start empty, while Text4 and Text10 start with
    // fixed status words.
    EXPECT_EQ(win.Find<QLineEdit>(name)->text(), QString::fromUtf8(text));
  }
}

TEST(Form1StartUp, SlidersShowTheirRangeValueAndSteps) {
  Window win;
  struct Case {
    const char* name;
    int min, max, value, large;
  };
  // HScroll17 and VScroll2 start with a 0..0 range, so the pad cannot scroll until a render widens
  // them; the hidden HScroll1 and VScroll1 still carry ranges of their own.
  const Case cases[] = {
      {"HScroll3", 0, 100, 85, 5},     {"HScroll7", 0, 255, 0, 10},
      {"HScroll15", 0, 255, 0, 10},    {"HScroll16", 0, 255, 0, 10},
      {"HScroll8", 0, 500, 150, 25},   {"HScroll9", 0, 500, 150, 25},
      {"HScroll10", 0, 500, 150, 25},  {"HScroll6", -20, 20, 0, 5},
      {"HScroll14", 1, 10, 5, 1},      {"HScroll11", 0, 1000, 250, 50},
      {"HScroll12", 0, 1000, 250, 50}, {"HScroll13", 0, 1000, 250, 50},
      {"HScroll5", 0, 10, 0, 1},       {"HScroll2", 0, 511, 0, 1},
      {"HScroll4", 0, 1000, 0, 1},     {"HScroll17", 0, 0, 0, 1},
      {"VScroll2", 0, 0, 0, 1},        {"HScroll1", 0, 2400, 185, 480},
      {"VScroll1", 0, 1850, 123, 370},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QScrollBar* bar = win.Find<QScrollBar>(c.name);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->minimum(), c.min);
    EXPECT_EQ(bar->maximum(), c.max);
    EXPECT_EQ(bar->value(), c.value);
    EXPECT_EQ(bar->pageStep(), c.large);
    // Every slider steps by 1 on an arrow key; only the page step differs between them.
    EXPECT_EQ(bar->singleStep(), 1);
  }
}

TEST(Form1StartUp, ListsHoldTheirItemsAndStartText) {
  Window win;
  struct Case {
    const char* name;
    QStringList items;
    QString text;
  };
  const Case cases[] = {
      {"Combo1", {"加減", "乗除", "乱数"}, "乗除"},
      {"Combo2", {"線描", "線描・赤", "線描・緑", "線描・青"}, "線描"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QComboBox* combo = win.Find<QComboBox>(c.name);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items.append(combo->itemText(i));
    EXPECT_EQ(items, c.items);
    EXPECT_EQ(combo->currentText(), c.text);
    // Both lists are editable, so their text is not limited to the items.
    EXPECT_TRUE(combo->isEditable());
  }
}

TEST(Form1StartUp, TipsNameStartValuesRangesAndSizesInFullWidthDigits) {
  Window win;
  // Tips are compared whole, so their full-width digits and punctuation must match exactly.
  const std::pair<const char*, const char*> cases[] = {
      {"HScroll8", "線色の赤の強さ（％、標準１５０、０から５００）"},
      {"Text29", "面色の青の強さ（％、標準２５０、０から１０００）"},
      {"HScroll6", "彩度調節：－２０％から＋２０％（標準０）"},
      {"HScroll14", "面の粗密：１が最も粗く、１０が最も細かい（標準５）"},
      {"HScroll3", "輪郭の粗密：左ほど粗く、右ほど密（標準８５、０で輪郭を描かない）"},
      {"Combo1", "面の種類：「加減」「乗除」「乱数」（標準「乗除」）"},
      {"Command6", "スケッチパッドに見えている絵を５１２ｘ３８４で保存"},
      {"VScroll2", "スケッチパッドを上下に動かして１０２４ｘ７６８の絵の全体を見る"},
  };
  for (const auto& [name, tip] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(win.Find(name)->toolTip(), QString::fromUtf8(tip));
  }
  // For RenderWidth only a fragment of the tip is required.
  EXPECT_TRUE(
      win.Find("RenderWidth")->toolTip().contains(QString::fromUtf8("５１２から８１９２まで")));
}

bool AnyPixelIs(const QImage& img, const QRect& area, QRgb color) {
  // QRect's bottom() and right() are inclusive, so the loops cover every pixel of the area; the
  // area must lie inside the image.
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if ((img.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF)) return true;
  return false;
}

TEST(Form1StartUp, PadShowsOnlyItsLabelAndTheWindowItsScale) {
  Window win;
  const QImage pad = win.Find("Picture4")->grab().toImage();
  // The label colour must appear in the band x 170..419, y 80..109, but nowhere in the top 70
  // rows.
  EXPECT_TRUE(AnyPixelIs(pad, {170, 80, 250, 30}, qRgb(0, 192, 192)));
  EXPECT_FALSE(AnyPixelIs(pad, {0, 0, 516, 70}, qRgb(0, 192, 192)));
  EXPECT_EQ(pad.pixel(10, 10) & 0xFFFFFF, 0xFFFFFFu);
  // The scale under the painting progress slider, in the window's fore colour.
  const QImage form = win.form->grab().toImage();
  // HScroll4 ends at y 632 (616 + 17 - 1), so the 15 rows from y 633 below it are searched for the
  // scale colour, across x 549..968.
  EXPECT_TRUE(AnyPixelIs(form, {549, 633, 420, 15}, qRgb(192, 192, 192)));
}

TEST(Form1StartUp, FolderListStartsAtTheCurrentFolder) {
  Window win;
  const QListWidget* dir = win.Find<QListWidget>("Dir1");
  ASSERT_NE(dir->currentItem(), nullptr);
  // dirName gives the last component of the current path, which is the entry Dir1 must have
  // selected.
  EXPECT_EQ(dir->currentItem()->text(), QDir(QDir::currentPath()).dirName());
}

}  // namespace
}  // namespace nb::test
