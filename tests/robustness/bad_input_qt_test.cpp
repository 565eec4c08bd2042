// Bad picture files through the real reader, the picture choice, the painting commands and the
// batch mode.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bad_files.h"
#include "batch/program.h"
#include "core/choose_picture.h"
#include "core/headless_services.h"
#include "core/startup.h"
#include "io/picture_file.h"
#include "line/line_drawing.h"
#include "output/save.h"
#include "output/test_files.h"
#include "session_state.h"
#include "surface/surface_painting.h"

namespace nb::test {
namespace {

/// Names with their bytes ("<folder>" or "<link to X>" for what is not a regular file).
std::map<std::string, std::string> Contents(const fs::path& folder) {
  // Maps each entry's name to a value that can be compared. Links are tested first because
  // is_directory follows a link, so a link to a folder would otherwise be recorded as "<folder>".
  // Regular files are compared byte for byte.
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (e.is_symlink()) {
      out[name] = "<link to " + fs::read_symlink(e.path()).string() + ">";
    } else if (e.is_directory()) {
      out[name] = "<folder>";
    } else {
      const std::vector<uint8_t> bytes = ReadBytes(e.path());
      out[name] = std::string(bytes.begin(), bytes.end());
    }
  }
  return out;
}

/// A photo folder with good.jpg and the given rows' files; the deleted ones are gone once the
/// folder was listed.
void MakePhotoFolder(const fs::path& folder, const std::vector<BadFile>& rows) {
  // good.jpg is made first so that every such folder holds one readable photo beside the bad rows.
  ASSERT_TRUE(MakePhoto(folder / "good.jpg", 160, 120));
  for (const BadFile& row : rows) row.make(folder / row.name);
  // The folder is listed before anything is deleted, so the count check proves that every row,
  // including the deleted ones, was seen with a name the picture filter accepts.
  std::set<std::string> listed;
  for (const auto& e : fs::directory_iterator(folder)) {
    if (IsPictureName(e.path().filename().string())) listed.insert(e.path().filename().string());
  }
  for (const BadFile& row : rows) {
    ASSERT_EQ(listed.count(row.name), 1u) << row.name;
    // Removing the file only after the listing reproduces a file that appears in the list but is
    // gone when it is chosen.
    if (row.deletedAfterListing) fs::remove(folder / row.name);
  }
}

/// A session reading through LoadPictureFile that holds good.jpg, line-drawn, with settings
/// changed since and one saved file.
struct Worked {
  // The loader is set before the Session is built from services, so the session reads through the
  // real file reader.
  explicit Worked(const fs::path& photos) {
    services.loader = LoadPictureFile;
    session = std::make_unique<Session>(services);
    Session& s = *session;
    StartUp(s);
    s.saveFolder = saves.path();
    EXPECT_TRUE(ChoosePicture(s, photos.string(), "good.jpg"));
    Command2Click(s);
    // These settings change after the line drawing, so a bad choice that reset them would show in
    // CheckRow's state comparison.
    s.panel.HScroll3.SetValue(40);
    s.panel.HScroll11.SetValue(600);
    s.panel.Text42.SetText("120 typed");
    s.panel.Combo1.SetText("加減");
    Command6Click(s);
    // The setup must run clean, with no message and exactly one save. Messages and beeps are then
    // cleared so that a row's checks count only its own.
    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(saves.Names(), std::set<std::string>{"NB5good 1.BMP"});
    services.messages.clear();
    services.beeps = 0;
  }
  Session& s() { return *session; }

  HeadlessServices services{7};
  std::unique_ptr<Session> session;
  TempFolder saves;
};

// Compares the low three bytes of two colours channel by channel and ignores the top byte. For
// example, 0x102030 against 0x112131 differs by 1 in each channel, so it is near with tolerance 1
// and not near with tolerance 0.
bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16}) {
    const int d = static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255);
    if (d > tolerance || d < -tolerance) return false;
  }
  return true;
}

/// Reads the row's file, chooses it in a worked session and, where it paints, draws, paints and
/// saves it.
void CheckRow(const fs::path& photos, const BadFile& row) {
  SCOPED_TRACE(row.name);
  // The file is read once outside the session, and this result's error or partial text is the
  // reference that the session's message must repeat.
  const LoadResult loaded = LoadPictureFile((photos / row.name).string());
  // A fresh worked session for each row keeps one row's effects from reaching the next.
  Worked w(photos);
  Session& s = w.s();
  // The state and both folders are snapshotted before the choice, so every branch can require that
  // neither folder changes.
  const SessionState before = StateOf(s, true);
  const auto photosBefore = Contents(photos);
  const auto savesBefore = Contents(w.saves.path());

  const bool chosen = ChoosePicture(s, photos.string(), row.name);

  // An unreadable row must give exactly kCannotRead, the name and the reader's error joined by
  // newlines, with no beep and no state change. An empty row.reason only requires that some error
  // text is present.
  if (row.expect == Expect::kMessage) {
    EXPECT_FALSE(loaded.ok);
    if (row.reason.empty()) {
      EXPECT_FALSE(loaded.error.empty());
    } else {
      EXPECT_EQ(loaded.error, row.reason);
    }
    EXPECT_FALSE(chosen);
    EXPECT_EQ(w.services.messages, std::vector<std::string>{std::string(kCannotRead) + "\n" +
                                                            row.name + "\n" + loaded.error});
    EXPECT_EQ(w.services.beeps, 0);
    EXPECT_EQ(Differences(before, StateOf(s, true)), "");
  } else {
    ASSERT_TRUE(loaded.ok) << loaded.error;
    std::vector<std::string> messages;
    if (row.expect == Expect::kPartial) {
      // When the row gives no reason, partial is compared with itself, so only the non-empty check
      // below applies.
      EXPECT_EQ(loaded.partial, row.reason.empty() ? loaded.partial : row.reason);
      EXPECT_FALSE(loaded.partial.empty());
      messages.push_back(std::string(kPartlyRead) + "\n" + row.name + "\n" + loaded.partial);
    } else {
      EXPECT_EQ(loaded.partial, "");
    }
    // A picture taller than it is wide adds kPortrait after any partly-read message, in that
    // order.
    if (row.height > row.width) messages.push_back(kPortrait);
    ASSERT_EQ(loaded.picture.width, row.width);
    ASSERT_EQ(loaded.picture.height, row.height);
    for (const Probe& p : row.probes) {
      // Probes index the row-major colour array at y * width + x, and the size asserts above guard
      // that index. For example, probe (3, 2) in a 160-wide picture reads index 323.
      const uint32_t got = loaded.picture.colors[static_cast<size_t>(p.y) * row.width + p.x];
      EXPECT_PRED3(Near, got, p.color, p.tolerance) << "at " << p.x << ", " << p.y;
    }
    ASSERT_TRUE(chosen);
    EXPECT_EQ(w.services.messages, messages);
    EXPECT_EQ(s.panel.Text2.Text(), std::to_string(row.width));
    EXPECT_EQ(s.panel.Text3.Text(), std::to_string(row.height));
    w.services.messages.clear();
    Command2Click(s);
    Command3Click(s);
    Command6Click(s);
    EXPECT_TRUE(w.services.messages.empty());
    EXPECT_EQ(w.services.beeps, 4);  // the choice and three commands
    EXPECT_TRUE(s.st.SourceLoaded);
    const std::string saved = SaveName("NB5", row.name, 1);
    const Bmp bmp = ReadBmp(w.saves / saved);
    ASSERT_TRUE(bmp.ok) << saved;
    EXPECT_EQ(bmp.width, s.Picture4.Width());
    EXPECT_EQ(bmp.height, s.Picture4.Height());
    // The saved BMP must equal the pad pixel for pixel. It is then removed so that the saves
    // folder matches its snapshot again.
    EXPECT_TRUE(std::equal(bmp.pixels.begin(), bmp.pixels.end(), s.Picture4.Image()));
    fs::remove(w.saves / saved);
  }
  // Whatever the branch, choosing and painting must leave the photo folder untouched and add
  // nothing to the saves folder.
  EXPECT_EQ(Contents(photos), photosBefore);
  EXPECT_EQ(Contents(w.saves.path()), savesBefore);
}

// All rows share one folder, so each row is also checked with the other bad files beside it.
TEST(BadInput, EachFileGivesItsMessageOrPaints) {
  TempFolder photos;
  const std::vector<BadFile> rows = BadFiles();
  MakePhotoFolder(photos.path(), rows);
  for (const BadFile& row : rows) CheckRow(photos.path(), row);
}

TEST(BadInput, FileWithoutReadPermissionGivesItsMessage) {
  TempFolder photos;
  // The permissions are dropped after the write, so the file exists and is listed but cannot be
  // opened.
  const BadFile row = Refused("locked.jpg", "読み取りが許可されていません", [](const fs::path& p) {
    bad::Write(p, bad::Jpeg());
    fs::permissions(p, fs::perms::none);
  });
  MakePhotoFolder(photos.path(), {row});
  // If the file still opens, the permission drop had no effect and the row's expected message
  // would not come, so the test is skipped.
  if (std::ifstream(photos / row.name).is_open()) {
    GTEST_SKIP() << "read permission is not enforced for this user (root)";
  }
  CheckRow(photos.path(), row);
}

TEST(BadInput, BatchModeNamesEachBadPhotoAndPaintsTheOthers) {
  NB_NEED_PROGRAM();
  TempFolder dir;
  const std::vector<BadFile> rows = BadFiles();
  MakePhotoFolder(dir.path(), rows);
  const auto photosBefore = Contents(dir.path());
  // Every row's name follows good.jpg. Each row not expected to give a message must leave its
  // first save in out, alongside good.jpg's.
  std::vector<std::string> args{"paint", "--seed", "3", "-j", "2", "-o", "out", "good.jpg"};
  std::set<std::string> saved{"NB5good 1.BMP"};
  for (const BadFile& row : rows) {
    args.push_back(row.name);
    if (row.expect != Expect::kMessage) saved.insert(SaveName("NB5", row.name, 1));
  }

  const Outcome r = RunProgram(args, dir.path());

  // Status 1 is expected together with the saves checked below, so the bad files must not stop the
  // good ones from being painted.
  EXPECT_EQ(r.status, 1) << r.err;
  for (const BadFile& row : rows) {
    // A folder, whatever its name, is a folder of photos to the batch mode.
    if (std::error_code e; fs::is_directory(dir / row.name, e)) {
      EXPECT_NE(r.err.find("0 photos found in 1 folder"), std::string::npos) << r.err;
      continue;
    }
    // Both forms are checked for every row: the cannot-read line must appear exactly for message
    // rows, and the partly-read line exactly for partial rows, so a wrong kind also fails.
    const std::string says = row.name + ": " + kCannotRead + ": " + row.name + ": " + row.reason;
    EXPECT_EQ(r.err.find(says) != std::string::npos, row.expect == Expect::kMessage) << says << "\n"
                                                                                     << r.err;
    const std::string part = row.name + ": " + kPartlyRead + ": " + row.name + ": " + row.reason;
    EXPECT_EQ(r.err.find(part) != std::string::npos, row.expect == Expect::kPartial) << part << "\n"
                                                                                     << r.err;
  }
  // good.jpg must not be named anywhere in the error stream.
  EXPECT_EQ(r.err.find("good.jpg"), std::string::npos) << r.err;
  EXPECT_EQ(NamesIn(dir / "out"), saved);
  for (const std::string& name : saved) EXPECT_TRUE(ReadBmp(dir / "out" / name).ok) << name;
  fs::remove_all(dir / "out");
  // out is removed before the comparison, so the photo folder equals its snapshot only if the run
  // wrote nothing else there.
  EXPECT_EQ(Contents(dir.path()), photosBefore);
}

}  // namespace
}  // namespace nb::test
