/*
 * Tests the pad save (Command6Click) and the SaveName helper behind its file names. Each test
 * builds a Loaded fixture, whose sampled photo.jpg saves into its own temporary folder, then
 * clicks save and reads the result back. The folder is read with TempFolder and ReadBmp, and the
 * session's PadSaved, SaveCount and CanvasCaptured, the beep count and the message list are
 * checked. Numbering starts after the last save and moves past any name already in the folder. A
 * failed save must leave one message and no changed state.
 */
#include "output/save.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "adjust/blend.h"
#include "output/test_files.h"
#include "test_support.h"

namespace nb {
namespace {

using test::TempFolder;

// A chosen photo.jpg marked as sampled (Aspect 0.75: the pad is 516 x 383 pixels), saving
// into a fresh folder.
struct Loaded : test::Sampled {
  // Built after the Sampled base, so the constructor body can point the session's save folder at
  // it; the folder and what the save writes go with the fixture.
  TempFolder dir;
  Loaded() { s().saveFolder = dir.path(); }
};

// Every position gets its own colour so a shifted or flipped pixel shows: (1, 2) gives RGB(1, 2,
// 7), each channel wrapping at 256.
uint32_t PadPattern(int x, int y) { return RGB(x % 256, y % 256, (x + 3 * y) % 256); }

void PaintPattern(Session& s) {
  for (int y = 0; y < s.Picture4.Height(); ++y)
    for (int x = 0; x < s.Picture4.Width(); ++x) s.Picture4.PSetAt(x, y, PadPattern(x, y));
}

// The head is the photo's name up to its first dot: "a.b.jpg" gives "a", a name without a dot is
// kept whole, and ".jpg" leaves an empty head, so "NB5 3.BMP".
TEST(SaveName, JoinsPrefixHeadCounterAndExtension) {
  struct Case {
    const char* prefix;
    const char* fileName;
    int64_t counter;
    const char* extension;
    const char* want;
  } cases[] = {
      {"NB5", "photo.jpg", 1, ".BMP", "NB5photo 1.BMP"},
      {"NB5", "a.b.jpg", 1, ".BMP", "NB5a 1.BMP"},
      {"NB5", "photo.jpg", 10, ".BMP", "NB5photo 10.BMP"},
      {"NB1", "photo.jpg", 2, ".BMP", "NB1photo 2.BMP"},
      {"NB5", "photo", 1, ".BMP", "NB5photo 1.BMP"},
      {"NB5", ".jpg", 3, ".BMP", "NB5 3.BMP"},
      {"NB5", "photo.jpg", 1, ".png", "NB5photo 1.png"},
      {"NB1", "a.b.bmp", 12, ".png", "NB1a 12.png"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SaveName(c.prefix, c.fileName, c.counter, c.extension), c.want)
        << c.fileName << " " << c.counter;
  }
  EXPECT_EQ(SaveName("NB5", "photo.jpg", 1), "NB5photo 1.BMP") << "the window's format";
}

TEST(Command6, WritesWhatThePadShowsAndKeepsPersistenceOn) {
  Loaded f;
  Session& s = f.s();
  PaintPattern(s);  // on screen only, as the drawing commands leave it
  // Cleared here so that the check after the save shows the save leaves the flag as it found it.
  s.st.CanvasCaptured = false;
  const int beeps = f.services.beeps;

  Command6Click(s);

  EXPECT_EQ(f.dir.Names(), std::set<std::string>{"NB5photo 1.BMP"});
  const test::Bmp b = test::ReadBmp(f.dir / "NB5photo 1.BMP");
  ASSERT_TRUE(b.ok);
  // The header's size field must match the bytes on disk, and the pixels start right after the
  // 14-byte file header and 40-byte info header.
  EXPECT_EQ(b.fileSize, b.bytes);
  EXPECT_EQ(b.dataOffset, 54u);
  EXPECT_EQ(b.infoSize, 40u);
  EXPECT_EQ(b.bitsPerPixel, 24u);
  ASSERT_EQ(b.width, 516);
  ASSERT_EQ(b.height, 383);
  const uint32_t* image = s.Picture4.Image();
  // ReadBmp returns rows top first, so the file's pixels must match the surface's image word for
  // word.
  EXPECT_TRUE(std::equal(b.pixels.begin(), b.pixels.end(), image));
  // Columns 0..511 were plotted into the image again; 512..515 keep the cleared white.
  int wrong = 0;
  for (int y = 0; y < 383; ++y)
    for (int x = 0; x < 516; ++x)
      wrong += image[y * 516 + x] != (x < 512 ? PadPattern(x, y) : kWhite);
  EXPECT_EQ(wrong, 0);

  EXPECT_TRUE(s.Picture4.AutoRedraw());
  EXPECT_TRUE(s.st.PadSaved);
  EXPECT_EQ(s.st.SaveCount, 1);
  EXPECT_FALSE(s.st.CanvasCaptured);
  EXPECT_EQ(f.services.beeps, beeps + 1);
  EXPECT_TRUE(f.services.messages.empty());
}

// Ten saves in a row of the same picture take the numbers 1 to 10, with no gap and no reuse.
TEST(Command6, NumbersTheSavesOfOnePicture) {
  Loaded f;
  std::set<std::string> want;
  for (int i = 1; i <= 10; ++i) {
    Command6Click(f.s());
    want.insert("NB5photo " + std::to_string(i) + ".BMP");
  }
  EXPECT_EQ(f.dir.Names(), want);
  EXPECT_EQ(f.s().st.SaveCount, 10);
}

// With numbers 1 and 2 taken, the save goes to 3, SaveCount jumps to 3, and the existing files
// keep their contents.
TEST(Command6, SkipsNamesAlreadyInTheFolder) {
  Loaded f;
  test::WriteText(f.dir / "NB5photo 1.BMP", "one");
  test::WriteText(f.dir / "NB5photo 2.BMP", "two");

  Command6Click(f.s());

  EXPECT_TRUE(test::ReadBmp(f.dir / "NB5photo 3.BMP").ok);
  EXPECT_EQ(f.s().st.SaveCount, 3);
  EXPECT_TRUE(f.s().st.PadSaved);
  const std::vector<uint8_t> one = test::ReadBytes(f.dir / "NB5photo 1.BMP");
  const std::vector<uint8_t> two = test::ReadBytes(f.dir / "NB5photo 2.BMP");
  EXPECT_EQ(std::string(one.begin(), one.end()), "one");
  EXPECT_EQ(std::string(two.begin(), two.end()), "two");
}

// A companion's name (a time-lapse beside the painting) taken moves the number on too; the
// names of other extensions are no obstacle.
TEST(Command6, SkipsNumbersWhoseCompanionNameIsTaken) {
  Loaded f;
  f.s().companions = {".webp"};
  for (const char* name : {"NB5photo 1.webp", "NB5photo 2.BMP", "NB5photo 3.mp4"}) {
    test::WriteText(f.dir / name, "x");
  }
  Command6Click(f.s());
  // Number 1 is blocked by its .webp companion and 2 by the BMP itself, while the .mp4 at 3 blocks
  // nothing, so the save takes 3.
  EXPECT_EQ(f.s().st.SaveCount, 3);
  EXPECT_TRUE(test::ReadBmp(f.dir / "NB5photo 3.BMP").ok);
}

// A run that writes no files still numbers its saves, as the run it stands for would.
TEST(Command6, WithoutWritingFilesASaveOnlyTakesItsNumber) {
  Loaded f;
  // Although the folder does not exist, no message is shown, since nothing is written.
  f.s().writesFiles = false;
  f.s().saveFolder = f.dir / "missing";
  Command6Click(f.s());
  Command6Click(f.s());
  EXPECT_EQ(f.s().st.SaveCount, 2);
  EXPECT_TRUE(f.s().st.PadSaved);
  EXPECT_TRUE(f.services.messages.empty());
  EXPECT_TRUE(f.dir.Names().empty());
}

// A failed save shows one message naming the path and the reason, and changes no state.
void ExpectFailedSave(Loaded& f, const std::filesystem::path& folder) {
  Session& s = f.s();
  s.saveFolder = folder;
  // Starting the count at 4 makes the attempted name "NB5photo 5.BMP", the path the message must
  // name.
  s.st.SaveCount = 4;
  const int beeps = f.services.beeps;

  Command6Click(s);

  ASSERT_EQ(f.services.messages.size(), 1u);
  const std::string head =
      std::string(kCannotSave) + "\n" + (folder / "NB5photo 5.BMP").string() + "\n";
  EXPECT_EQ(f.services.messages[0].substr(0, head.size()), head);
  EXPECT_GT(f.services.messages[0].size(), head.size()) << "no reason given";
  EXPECT_EQ(f.services.beeps, beeps);
  EXPECT_FALSE(s.st.PadSaved);
  EXPECT_EQ(s.st.SaveCount, 4);
}

TEST(Command6, FailedSaveChangesNothing) {
  // "missing" does not exist and "plain" is an ordinary file used as a folder; both must fail
  // without leaving any new name beside "plain".
  for (const char* folder : {"missing", "plain"}) {
    SCOPED_TRACE(folder);
    Loaded f;
    test::WriteText(f.dir / "plain", "x");
    ExpectFailedSave(f, f.dir / folder);
    EXPECT_EQ(f.dir.Names(), std::set<std::string>{"plain"});
  }
}

TEST(Command6, ReadOnlyFolderFailsWithoutAPartialFile) {
  Loaded f;
  const std::filesystem::path folder = f.dir / "locked";
  std::filesystem::create_directory(folder);
  std::filesystem::permissions(
      folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                  std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                  std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
  // If the probe can be written, the folder is not really read-only for this user and the test
  // cannot fail the save.
  test::WriteText(folder / "probe", "x");
  if (std::filesystem::exists(folder / "probe")) {
    GTEST_SKIP() << "folder permissions are not enforced for this user (root)";
  }
  ExpectFailedSave(f, folder);
  // The probe was refused too, so any entry here would be a partial file left by the failed save.
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST(Command6, LaterBlendMixesWithThePictureAsSaved) {
  Loaded f;
  Session& s = f.s();
  for (int y = 0; y < s.Picture4.Height(); ++y)
    for (int x = 0; x < s.Picture4.Width(); ++x) s.Picture4.PSetAt(x, y, RGB(100, 100, 100));
  // The source grids cover 516 x 390, more than the pad's 383 rows, all at 200.
  s.st.SrcR.Fill(516, 390, 200);
  s.st.SrcG.Fill(516, 390, 200);
  s.st.SrcB.Fill(516, 390, 200);
  s.panel.HScroll5.SetValue(5);
  Command5Click(s);  // the pad now shows 150 from row and column 1
  Command6Click(s);  // captures that without touching CanvasCaptured
  EXPECT_TRUE(s.st.CanvasCaptured);

  // The blend at 0 still finds 150 at (5, 5), so it starts from the picture as saved and not the
  // 100 painted before; column 0, outside the blend, keeps 100.
  s.panel.HScroll5.SetValue(0);
  Command5Click(s);
  EXPECT_EQ(s.Picture4.PointAt(5, 5), RGB(150, 150, 150));
  EXPECT_EQ(s.Picture4.PointAt(0, 5), RGB(100, 100, 100));
}

}  // namespace
}  // namespace nb
