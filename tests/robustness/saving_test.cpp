// Saves that cannot be written: a full disk, a read-only file system, a missing or locked
// folder, through both save buttons.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/status.h"
#include "line/line_drawing.h"
#include "output/full_size.h"
#include "output/new_file.h"
#include "output/save.h"
#include "output/test_files.h"
#include "test_support.h"

namespace nb {
namespace {

namespace fs = std::filesystem;

/// A tmpfs mounted on a fresh folder for the test's life; mounting needs root.
class SmallDisk {
 public:
  explicit SmallDisk(const char* size) : at_(dir_ / "disk") {
    fs::create_directory(at_);
    const std::string options = std::string("size=") + size;
    if (::mount("tmpfs", at_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) {
      mounted_ = true;
    } else {
      error_ = std::strerror(errno);
    }
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  /// Why there is no disk, or "".
  std::string SkipReason() const {
    return mounted_ ? "" : "cannot mount a small tmpfs (" + error_ + "; needs root)";
  }
  bool MakeReadOnly() {
    return ::mount(nullptr, at_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }
  const fs::path& path() const { return at_; }

 private:
  test::TempFolder dir_;
  fs::path at_;
  bool mounted_ = false;
  std::string error_;
};

// photo.jpg chosen and line-drawn, one earlier save of it in the folder.
struct Drawn : test::Fixture {
  explicit Drawn(const fs::path& folder) {
    Choose("photo.jpg",
           test::MakePicture(64, 48, [](int x, int y) { return RGB(4 * x, 5 * y, 9); }));
    s().saveFolder = folder;
    Command2Click(s());
    services.messages.clear();
    beeps = services.beeps;
  }
  int beeps = 0;
};

struct SaveButton {
  const char* name;
  Outcome (*click)(Session&);
  const char* prefix;
};
const SaveButton kButtons[] = {{"Command6", Command6Click, "NB5"},
                               {"Command9", Command9Click, "NB1"}};

// The click shows "保存できません", the path it tried and the reason; it beeps not, keeps the
// counter and leaves the folder as it was.
void ExpectRefusedOnce(const SaveButton& b, const fs::path& folder, const std::string& reason) {
  SCOPED_TRACE(b.name);
  Drawn f(folder);
  Session& s = f.s();
  std::set<std::string> before;
  std::vector<std::vector<uint8_t>> bytes;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    before.insert(e.path().filename().string());
    bytes.push_back(test::ReadBytes(e.path()));
  }
  // The first name is taken by the earlier file where there is one.
  const int64_t count = before.empty() ? 1 : 2;

  b.click(s);

  const std::string want = std::string(kCannotSave) + "\n" +
                           (folder / SaveName(b.prefix, "photo.jpg", count)).string() + "\n" +
                           reason;
  EXPECT_EQ(f.services.messages, std::vector<std::string>{want});
  EXPECT_EQ(f.services.beeps, f.beeps);
  EXPECT_EQ(s.st.SaveCount, 0);
  EXPECT_FALSE(s.st.PadSaved);
  std::set<std::string> after;
  std::vector<std::vector<uint8_t>> bytesAfter;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    after.insert(e.path().filename().string());
    bytesAfter.push_back(test::ReadBytes(e.path()));
  }
  EXPECT_EQ(after, before) << "a partial or temporary file was left";
  EXPECT_EQ(bytesAfter, bytes) << "an earlier file was changed";
}

// As ExpectRefusedOnce, with an unnamed temporary file and with a named one (file systems
// without unnamed ones), or only the first where the folder itself refuses.
void ExpectRefused(const SaveButton& b, const fs::path& folder, const std::string& reason,
                   bool bothKinds = true) {
  for (bool named : {false, true}) {
    if (named && !bothKinds) break;
    SCOPED_TRACE(named ? "named temporary file" : "unnamed temporary file");
    detail::ForceNamedTemporary(named);
    ExpectRefusedOnce(b, folder, reason);
    detail::ForceNamedTemporary(false);
  }
}

TEST(Saving, FullDiskLeavesNoPartialFileAndKeepsTheEarlierOne) {
  SmallDisk disk("64k");  // far below the 580 kB and 2.4 MB of the two files
  if (!disk.SkipReason().empty()) GTEST_SKIP() << disk.SkipReason();
  test::WriteText(disk.path() / "NB5photo 1.BMP", std::string(8000, 'e'));
  test::WriteText(disk.path() / "NB1photo 1.BMP", std::string(8000, 'f'));
  for (const SaveButton& b : kButtons) ExpectRefused(b, disk.path(), SystemReason(ENOSPC));
}

TEST(Saving, ReadOnlyFileSystemRefusesEvenRoot) {
  SmallDisk disk("1m");
  if (!disk.SkipReason().empty()) GTEST_SKIP() << disk.SkipReason();
  test::WriteText(disk.path() / "NB5photo 1.BMP", "earlier");
  test::WriteText(disk.path() / "NB1photo 1.BMP", "earlier");
  ASSERT_TRUE(disk.MakeReadOnly()) << std::strerror(errno);
  for (const SaveButton& b : kButtons) ExpectRefused(b, disk.path(), SystemReason(EROFS));
}

TEST(Saving, FullSizeSaveIntoAMissingFolderOrAFile) {
  test::TempFolder dir;
  test::WriteText(dir / "plain", "x");
  ExpectRefused(kButtons[1], dir / "missing", SystemReason(ENOENT), false);
  ExpectRefused(kButtons[1], dir / "plain", SystemReason(ENOTDIR), false);
  EXPECT_EQ(dir.Names(), std::set<std::string>{"plain"});
}

TEST(Saving, FullSizeSaveIntoAReadOnlyFolder) {
  test::TempFolder dir;
  const fs::path folder = dir / "locked";
  fs::create_directory(folder);
  fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  test::WriteText(folder / "probe", "x");
  if (fs::exists(folder / "probe")) {
    GTEST_SKIP() << "folder permissions are not enforced for this user (root); the read-only "
                    "file system case covers root";
  }
  ExpectRefused(kButtons[1], folder, SystemReason(EACCES));
}

}  // namespace
}  // namespace nb
