// Bad picture files clicked in the window's file list.
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "bad_files.h"
#include "batch/program.h"
#include "core/choose_picture.h"
#include "line/line_drawing.h"
#include "output/save.h"
#include "output/test_files.h"
#include "session_state.h"
#include "ui/folder_lists.h"
#include "ui/ui_test_support.h"

namespace nb::test {
namespace {

// The match is exact, so a name that only partly matches does not count as listed.
bool Listed(QListWidget* list, const std::string& name) {
  return !list->findItems(QString::fromStdString(name), Qt::MatchExactly).isEmpty();
}

// Requires exactly one matching item, then clicks the centre of its rectangle in the viewport as a
// user would. An absent or doubled name fails here instead of clicking the wrong item.
void Click(QListWidget* list, const std::string& name) {
  const auto found = list->findItems(QString::fromStdString(name), Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1) << name;
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(found.front()).center());
}

TEST(BadInput, WindowShowsTheMessageAndKeepsTheEarlierPicture) {
  // These rows are taken from BadFiles so each keeps its own make and reason. The size check below
  // fails if any of these names is not among the rows.
  const char* const names[] = {"empty.jpg", "text.jpg",   "cut_in_header.jpg",
                               "bomb.bmp",  "folder.jpg", "deleted.jpg"};
  std::vector<BadFile> rows;
  for (const BadFile& row : BadFiles()) {
    if (std::find(std::begin(names), std::end(names), row.name) != std::end(names)) {
      rows.push_back(row);
    }
  }
  ASSERT_EQ(rows.size(), std::size(names));
  TempFolder photos, saves;
  ASSERT_TRUE(MakePhoto(photos / "good.jpg", 160, 120));
  for (const BadFile& row : rows) row.make(photos / row.name);

  Window win;
  win.session.saveFolder = saves.path();
  auto* dir1 = win.Find<ui::FolderList>("Dir1");
  auto* file1 = win.Find<QListWidget>("File1");
  // good.jpg is chosen, line-drawn, has Text42 retyped to 90 and is saved once. The pad image and
  // saved bytes then become the reference that every bad click must leave as it was.
  ASSERT_TRUE(dir1->SetPath(QString::fromStdString(photos.path().string())));
  Click(file1, "good.jpg");
  QTest::mouseClick(win.Find("Command2"), Qt::LeftButton);
  // The box is cleared first so that the typed keys replace its text rather than append to it.
  win.Find<QLineEdit>("Text42")->setText("");
  QTest::keyClicks(win.Find<QLineEdit>("Text42"), "90");
  QTest::mouseClick(win.Find("Command6"), Qt::LeftButton);
  ASSERT_TRUE(win.messages.empty());
  ASSERT_EQ(saves.Names(), std::set<std::string>{"NB5good 1.BMP"});
  const std::vector<uint8_t> savedBytes = ReadBytes(saves / "NB5good 1.BMP");
  const QImage pad = win.Find("Picture4")->grab().toImage();

  for (const BadFile& row : rows) {
    SCOPED_TRACE(row.name);
    win.messages.clear();
    const SessionState before = StateOf(win.session, true);
    if (row.name == "folder.jpg") {
      // The list shows files only; opened by name (a drop, the command line) it is a folder.
      EXPECT_FALSE(Listed(file1, row.name));
      win.form->OpenPhoto(QString::fromStdString((photos / row.name).string()));
      // Opening the folder by path moves the folder list into it, leaving an empty file list and
      // no message. The folder list is then set back to photos for the remaining rows.
      EXPECT_EQ(dir1->currentItem()->text(), "folder.jpg");
      EXPECT_EQ(file1->count(), 0);
      EXPECT_TRUE(win.messages.empty());
      ASSERT_TRUE(dir1->SetPath(QString::fromStdString(photos.path().string())));
    } else {
      // The row is confirmed as listed before the file is removed, so the click lands on an entry
      // whose file is gone.
      if (row.deletedAfterListing) {
        ASSERT_TRUE(Listed(file1, row.name));
        fs::remove(photos / row.name);
      }
      Click(file1, row.name);
      ASSERT_EQ(win.messages.size(), 1u);
      const std::string head = std::string(kCannotRead) + "\n" + row.name + "\n";
      // The message must start with the cannot-read heading and carry a reason after it. Where the
      // row gives a reason, the message must be exactly that.
      EXPECT_EQ(win.messages[0].substr(0, head.size()), head) << win.messages[0];
      EXPECT_GT(win.messages[0].size(), head.size()) << "no reason given";
      if (!row.reason.empty()) {
        EXPECT_EQ(win.messages[0], head + row.reason);
      }
    }
    // After each bad click, the state, good.jpg's width of 160, the typed 90, the pad image and
    // the single earlier save must all be unchanged.
    EXPECT_EQ(Differences(before, StateOf(win.session, true)), "");
    EXPECT_EQ(win.Find<QLineEdit>("Text2")->text(), "160");
    EXPECT_EQ(win.Find<QLineEdit>("Text42")->text(), "90");
    EXPECT_EQ(win.Find("Picture4")->grab().toImage(), pad);
    EXPECT_EQ(ReadBytes(saves / "NB5good 1.BMP"), savedBytes);
    EXPECT_EQ(saves.Names().size(), 1u);
  }
  // The earlier picture still paints.
  win.messages.clear();
  // Painting and saving again gives good.jpg's second save, showing that the earlier picture
  // stayed chosen through every bad click.
  QTest::mouseClick(win.Find("Command3"), Qt::LeftButton);
  QTest::mouseClick(win.Find("Command6"), Qt::LeftButton);
  EXPECT_TRUE(win.messages.empty());
  EXPECT_EQ(saves.Names(), (std::set<std::string>{"NB5good 1.BMP", "NB5good 2.BMP"}));
}

// A photo cut short is chosen with what could be read, and the window says so.
TEST(BadInput, WindowChoosesACutShortPhotoAndSaysOnlyPartCouldBeRead) {
  TempFolder photos;
  std::vector<BadFile> rows;
  for (const BadFile& row : BadFiles()) {
    if (row.expect == Expect::kPartial) rows.push_back(row);
  }
  // At least three partial rows are required, so the loop cannot pass on an empty or near-empty
  // selection.
  ASSERT_GE(rows.size(), 3u);
  for (const BadFile& row : rows) row.make(photos / row.name);
  Window win;
  auto* file1 = win.Find<QListWidget>("File1");
  ASSERT_TRUE(
      win.Find<ui::FolderList>("Dir1")->SetPath(QString::fromStdString(photos.path().string())));
  for (const BadFile& row : rows) {
    SCOPED_TRACE(row.name);
    win.messages.clear();
    Click(file1, row.name);
    ASSERT_EQ(win.messages.size(), 1u);
    const std::string head = std::string(kPartlyRead) + "\n" + row.name + "\n";
    EXPECT_EQ(win.messages[0].substr(0, head.size()), head) << win.messages[0];
    EXPECT_GT(win.messages[0].size(), head.size()) << "no reason given";
    // Unlike the refused rows above, a partial file is chosen: its name becomes the session's file
    // and its width shows in Text2.
    EXPECT_EQ(win.session.st.FileName, row.name);
    EXPECT_EQ(win.Find<QLineEdit>("Text2")->text().toStdString(), std::to_string(row.width));
  }
}

}  // namespace
}  // namespace nb::test
