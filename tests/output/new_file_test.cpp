// New files appear whole or not at all and never in place of another entry, through either
// kind of temporary file: unnamed where the file system allows it, a short hidden name where
// it does not (forced here, since the test folder's file system allows both).
#include "output/new_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "output/test_files.h"

namespace nb {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// When named is true, the test forces the short hidden temporary name. Every test loops over both
// entries, so each property is checked once per kind of temporary file.
struct Kind {
  const char* name;
  bool named;
};
const Kind kKinds[] = {{"unnamed temporary file", false}, {"named temporary file", true}};

// Chooses the kind of temporary file for the test's life.
class UseKind {
 public:
  // The destructor resets to false even when an assertion leaves the scope early, so later tests
  // start from the default. Copying is deleted so that the reset runs only once.
  explicit UseKind(const Kind& kind) { detail::ForceNamedTemporary(kind.named); }
  ~UseKind() { detail::ForceNamedTemporary(false); }
  UseKind(const UseKind&) = delete;
  UseKind& operator=(const UseKind&) = delete;
};

// Passes the string's bytes to WriteNewFile, which writes the whole file under path or returns a
// failing Status.
Status WriteText(const fs::path& path, const std::string& text) {
  return WriteNewFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

std::string TextOfFile(const fs::path& path) {
  const std::vector<uint8_t> bytes = test::ReadBytes(path);
  return {bytes.begin(), bytes.end()};
}

// A name of the given length in bytes, Japanese letters (3 bytes each) and then "x"s.
std::string NameOfBytes(size_t bytes) {
  // At most ten 絵 letters (30 bytes) come first, and x's fill the rest. For example, 9 gives three
  // letters, 2 gives "xx", and 255 gives 30 bytes of letters plus 225 x's.
  std::string name;
  while (name.size() + 3 <= bytes && name.size() < 30) name += "絵";
  name.append(bytes - name.size(), 'x');
  return name;
}

// umask can only be read by setting it, so the mask is set to 0 and the old value put straight
// back.
mode_t Umask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

TEST(NewFile, WritesTheContentUnderItsNameAndNothingElse) {
  // The longest names the file system takes must work too: the temporary file is never longer.
  const size_t lengths[] = {1, 2, 3, 9, 243, 250, 254, 255};
  for (const Kind& kind : kKinds) {
    UseKind use(kind);
    for (size_t length : lengths) {
      SCOPED_TRACE(std::string(kind.name) + ", name of " + std::to_string(length) + " bytes");
      TempFolder dir;
      const std::string name = NameOfBytes(length);
      const Status written = WriteText(dir / name, "painting");
      ASSERT_TRUE(written) << written.reason();
      EXPECT_EQ(dir.Names(), std::set<std::string>{name});
      EXPECT_EQ(TextOfFile(dir / name), "painting");
      struct stat st {};
      ASSERT_EQ(::stat((dir / name).c_str(), &st), 0);
      // The final file must carry the usual 0666 permissions less the umask, whichever kind of
      // temporary file it started as.
      EXPECT_EQ(st.st_mode & 0777, 0666 & ~Umask());
    }
  }
}

// Before Place, the named kind shows one entry that starts with '.' and is no longer than the
// final name. The test checks this even for the two-byte "ab", and the unnamed kind shows nothing
// at all.
TEST(NewFile, WhileBeingWrittenShowsNothingOrOneShortHiddenName) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    UseKind use(kind);
    for (const std::string name : {"NB5photo 1.png", "ab"}) {
      TempFolder dir;
      Result<NewFile> file = NewFile::Create(dir.path(), name);
      ASSERT_TRUE(file) << file.status().reason();
      ASSERT_TRUE(WriteAll(file->fd(), reinterpret_cast<const uint8_t*>("abc"), 3));
      const std::set<std::string> during = dir.Names();
      if (kind.named) {
        ASSERT_EQ(during.size(), 1u);
        EXPECT_EQ(during.begin()->front(), '.');
        EXPECT_LE(during.begin()->size(), name.size());
      } else {
        EXPECT_TRUE(during.empty());
      }
      ASSERT_TRUE(file->Sync());
      ASSERT_TRUE(file->Place(name));
      EXPECT_EQ(dir.Names(), std::set<std::string>{name});
    }
  }
}

// A regular file, a dangling link and a folder all make the write fail with EEXIST and stay the
// only entry. symlink_status keeps the link from being followed, so the content check runs only on
// the regular file.
TEST(NewFile, NeverReplacesAnExistingEntry) {
  struct Case {
    const char* what;
    void (*make)(const fs::path&);
  } cases[] = {
      {"file", [](const fs::path& p) { test::WriteText(p, "mine"); }},
      {"dangling link", [](const fs::path& p) { fs::create_symlink("nowhere", p); }},
      {"folder", [](const fs::path& p) { fs::create_directory(p); }},
  };
  for (const Kind& kind : kKinds) {
    UseKind use(kind);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kind.name) + ", " + c.what);
      TempFolder dir;
      c.make(dir / "p");
      const Status written = WriteText(dir / "p", "painting");
      EXPECT_FALSE(written);
      EXPECT_EQ(written.reason(), SystemReason(EEXIST));
      EXPECT_EQ(dir.Names(), std::set<std::string>{"p"});
      if (fs::is_regular_file(fs::symlink_status(dir / "p"))) {
        EXPECT_EQ(TextOfFile(dir / "p"), "mine");
      }
    }
  }
}

// Once another file takes "first", Place refuses and sets taken. The written file survives, so
// Place can still put it under "second", which resets taken to false.
TEST(NewFile, NameTakenMeanwhileLeavesTheFileForAnotherName) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    UseKind use(kind);
    TempFolder dir;
    Result<NewFile> file = NewFile::Create(dir.path(), "first");
    ASSERT_TRUE(file);
    ASSERT_TRUE(WriteAll(file->fd(), reinterpret_cast<const uint8_t*>("abc"), 3));
    ASSERT_TRUE(file->Sync());
    test::WriteText(dir / "first", "theirs");
    bool taken = false;
    EXPECT_FALSE(file->Place("first", &taken));
    EXPECT_TRUE(taken);
    ASSERT_TRUE(file->Place("second", &taken));
    EXPECT_FALSE(taken);
    EXPECT_EQ(TextOfFile(dir / "first"), "theirs");
    EXPECT_EQ(TextOfFile(dir / "second"), "abc");
    EXPECT_EQ(dir.Names(), (std::set<std::string>{"first", "second"}));
  }
}

// Lowers the file size limit so that a write stops part way, as on a full disk.
class FileSizeLimit {
 public:
  // Ignoring SIGXFSZ keeps the process alive past the limit. The destructor restores both the
  // limit and the old handler.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG
    rlimit lower = saved_;
    lower.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lower);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit saved_{};
  void (*oldHandler_)(int);
};

// The folder always holds "plain", which makes "plain/p" fail with ENOTDIR. A null write means a
// plain 100000-byte WriteText. Every failure must leave "plain" as the only entry, with no
// temporary file behind.
TEST(NewFile, FailureGivesTheReasonAndLeavesNothing) {
  const std::string big(100000, 'b');
  struct Case {
    const char* what;
    std::string target;  // inside the test's folder, which holds the file "plain"
    Status (*write)(const fs::path&, const std::string&);
    std::string reason;
  } cases[] = {
      {"missing folder", "missing/p", nullptr, SystemReason(ENOENT)},
      {"folder is a file", "plain/p", nullptr, SystemReason(ENOTDIR)},
      {"name of 256 bytes", NameOfBytes(256), nullptr, SystemReason(ENAMETOOLONG)},
      {"content refused", "p",
       [](const fs::path& p, const std::string&) {
         return WriteNewFile(p, [](int) { return Status::Fail("no pixels"); });
       },
       "no pixels"},
      {"file size limit reached part way", "p",
       [](const fs::path& p, const std::string& text) {
         // 1000 bytes is far below the 100000 being written, so the write stops part way. The
         // limit is lifted when the lambda returns.
         FileSizeLimit limit(1000);
         return WriteText(p, text);
       },
       SystemReason(EFBIG)},
      {"dropped before it was placed", "p",
       [](const fs::path& p, const std::string&) {
         // The file is created and written but never synced or placed. It is dropped when the
         // lambda returns, and the folder must then hold nothing new.
         Result<NewFile> file = NewFile::Create(p.parent_path(), "p");
         if (!file) return file.status();
         WriteAll(file->fd(), reinterpret_cast<const uint8_t*>("abc"), 3).ok();
         return Status::Fail("dropped");
       },
       "dropped"},
  };
  for (const Kind& kind : kKinds) {
    UseKind use(kind);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kind.name) + ", " + c.what);
      TempFolder dir;
      test::WriteText(dir / "plain", "x");
      const Status written =
          c.write ? c.write(dir / c.target, big) : WriteText(dir / c.target, big);
      EXPECT_FALSE(written);
      EXPECT_EQ(written.reason(), c.reason);
      EXPECT_EQ(dir.Names(), std::set<std::string>{"plain"});
    }
  }
}

// Passing nullptr as the new action only reads the current one. A signal counts as default only
// with a plain SIG_DFL handler.
bool IsDefault(int sig) {
  struct sigaction now {};
  ::sigaction(sig, nullptr, &now);
  return !(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_DFL;
}

// With the named kind forced, SIGINT and SIGTERM get handlers while a NewFile exists and are back
// to default once it is destroyed. SIGPIPE, ignored beforehand, must stay ignored, and its old
// action is restored at the end.
TEST(NewFile, SignalHandlersAreTakenOnlyWhileANamedTemporaryFileExists) {
  UseKind use(kKinds[1]);
  TempFolder dir;
  void (*pipe)(int) = std::signal(SIGPIPE, SIG_IGN);
  ASSERT_TRUE(IsDefault(SIGINT));
  {
    Result<NewFile> file = NewFile::Create(dir.path(), "NB5a 1.BMP");
    ASSERT_TRUE(file);
    EXPECT_FALSE(IsDefault(SIGINT));
    EXPECT_FALSE(IsDefault(SIGTERM));
    EXPECT_EQ(std::signal(SIGPIPE, SIG_IGN), SIG_IGN) << "an ignored signal must stay ignored";
  }
  EXPECT_TRUE(IsDefault(SIGINT));
  EXPECT_TRUE(IsDefault(SIGTERM));
  std::signal(SIGPIPE, pipe);
}

// A child process that writes 1 MB files "f1", "f2", ... into folder until it is killed.
pid_t StartWriter(const fs::path& folder, bool named) {
  // fork returns the child's pid to the parent. The child sets the kind and writes forever, and
  // exits with 3 when a write fails, so a failure cannot look like death by the signal.
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  detail::ForceNamedTemporary(named);
  const std::string content(1 << 20, 'p');
  for (int i = 1;; ++i) {
    if (!WriteText(folder / ("f" + std::to_string(i)), content)) _exit(3);
  }
}

// For each kind, signal and round, the test waits for 2 + round files, for up to 20 s. It then
// waits another 0, 700 or 1400 µs, so the signal lands at different points of a save. The child
// must die by that very signal and leave only complete 1 MB "f" files.
TEST(NewFile, SignalWhileWritingLeavesOnlyCompleteFiles) {
  const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
  for (const Kind& kind : kKinds) {
    for (int sig : signals) {
      for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(std::string(kind.name) + ", " + strsignal(sig) + ", round " +
                     std::to_string(round));
        TempFolder dir;
        const pid_t child = StartWriter(dir.path(), kind.named);
        ASSERT_GT(child, 0);
        // Most of the child's time is spent inside a save; let a few complete first.
        const auto start = std::chrono::steady_clock::now();
        const auto complete = [&dir] {
          const std::set<std::string> names = dir.Names();
          // Only names that start with 'f' count, so a hidden temporary name is never counted as a
          // file that is done.
          return std::count_if(names.begin(), names.end(),
                               [](const std::string& n) { return n[0] == 'f'; });
        };
        while (complete() < 2 + round &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(700 * round));
        ::kill(child, sig);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
        const std::set<std::string> names = dir.Names();
        EXPECT_GE(names.size(), 2u);
        for (const std::string& name : names) {
          EXPECT_EQ(name[0], 'f') << name;
          EXPECT_EQ(fs::file_size(dir / name), size_t{1} << 20) << name;
        }
      }
    }
  }
}

// Replaces folder/name with a file of content, as a preset is saved over another.
Status ReplaceWith(const fs::path& folder, const std::string& name, const std::string& content) {
  // Runs Create, WriteAll, Sync and then Replace, and returns the first failing Status. Unlike
  // Place, Replace may overwrite the existing entry.
  Result<NewFile> file = NewFile::Create(folder, name);
  if (!file) return file.status();
  if (Status s =
          WriteAll(file->fd(), reinterpret_cast<const uint8_t*>(content.data()), content.size());
      !s) {
    return s;
  }
  if (Status s = file->Sync(); !s) return s;
  return file->Replace(name);
}

TEST(NewFile, ReplacesAnEntryInOneStepWhateverTheNamesLength) {
  for (const Kind& kind : kKinds) {
    UseKind use(kind);
    for (size_t length : {size_t{1}, size_t{2}, size_t{255}}) {
      SCOPED_TRACE(std::string(kind.name) + ", name of " + std::to_string(length) + " bytes");
      TempFolder dir;
      const std::string name = NameOfBytes(length);
      // The old content is longer than "new", so a leftover tail would show up in the check below.
      test::WriteText(dir / name, "an older and longer content");
      const Status replaced = ReplaceWith(dir.path(), name, "new");
      ASSERT_TRUE(replaced) << replaced.reason();
      EXPECT_EQ(dir.Names(), std::set<std::string>{name});
      EXPECT_EQ(TextOfFile(dir / name), "new");
    }
  }
}

TEST(NewFile, SignalWhileReplacingLeavesTheOldFileOrTheNewOne) {
  for (const Kind& kind : kKinds) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(kind.name) + ", " + strsignal(sig));
      TempFolder dir;
      const std::string content(1 << 20, 'p');
      test::WriteText(dir / "p", content);
      const pid_t child = ::fork();
      if (child == 0) {
        detail::ForceNamedTemporary(kind.named);
        // The child replaces p with content of the same size until a replace fails, then exits
        // with 3 so that a failure shows as an exit and not as the signal.
        while (ReplaceWith(dir.path(), "p", content)) {
        }
        _exit(3);
      }
      ASSERT_GT(child, 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      ::kill(child, sig);
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
      // After the kill, p must be the only entry and at full size, whether the old or the new file
      // is left.
      EXPECT_EQ(dir.Names(), std::set<std::string>{"p"});
      EXPECT_EQ(fs::file_size(dir / "p"), content.size());
    }
  }
}

}  // namespace
}  // namespace nb
