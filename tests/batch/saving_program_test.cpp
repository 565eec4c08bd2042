// The built program saving while other runs save into the same folder, and while it is
// stopped by a signal: every save lands whole under a name of its own, nothing else remains.
#include <gtest/gtest.h>
#include <signal.h>

#include <QImageReader>
#include <chrono>
#include <cstring>
#include <regex>
#include <thread>

#include "batch/program.h"

namespace nb {
namespace {

namespace fs = std::filesystem;
using test::NamesIn;

/// Starts the program with the arguments in the folder cwd, its output thrown away.
pid_t StartProgram(const std::vector<std::string>& args, const fs::path& cwd) {
  std::vector<std::string> all{test::ProgramPath()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null < 0 || ::chdir(cwd.c_str()) != 0) _exit(127);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

int WaitFor(pid_t pid) {
  int status = 0;
  return ::waitpid(pid, &status, 0) == pid ? status : -1;
}

std::vector<std::string> PaintSteps(const std::string& format, int saves,
                                    const std::string& photo) {
  std::string steps = "line";
  for (int i = 0; i < saves; ++i) steps += ",save";
  return {"paint", "-q", "--seed", "1", "--format", format, "-o", "out", "--steps", steps, photo};
}

struct Format {
  const char* option;
  const char* extension;
};
const Format kFormats[] = {{"bmp", ".BMP"}, {"png", ".png"}};

// The file holds a whole painting of the pad's size.
bool Complete(const fs::path& path, const Format& f) {
  if (std::string(f.extension) == ".BMP") {
    const test::Bmp b = test::ReadBmp(path);
    return b.ok && b.fileSize == b.bytes && b.width == 516;
  }
  const std::vector<uint8_t> bytes = test::ReadBytes(path);
  const uint8_t end[] = {'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  QImageReader reader(QString::fromStdString(path.string()));
  const QImage img = reader.read();
  return bytes.size() > 8 && std::equal(end, end + 8, bytes.end() - 8) && img.width() == 516;
}

TEST(SavingProgram, RunsRacingIntoOneFolderEachSaveUnderNamesOfTheirOwn) {
  NB_NEED_PROGRAM();
  for (const Format& f : kFormats) {
    SCOPED_TRACE(f.option);
    test::TempFolder dir;
    ASSERT_TRUE(test::MakePhoto(dir / "a.jpg", 160, 120));
    ASSERT_TRUE(test::MakePhoto(dir / "x/a.png", 160, 120, 90));  // the same head
    constexpr int kSaves = 6;
    const pid_t one = StartProgram(PaintSteps(f.option, kSaves, "a.jpg"), dir.path());
    const pid_t two = StartProgram(PaintSteps(f.option, kSaves, "x/a.png"), dir.path());
    EXPECT_EQ(WaitFor(one), 0);
    EXPECT_EQ(WaitFor(two), 0);
    std::set<std::string> want;
    for (int i = 1; i <= 2 * kSaves; ++i) want.insert("NB5a " + std::to_string(i) + f.extension);
    EXPECT_EQ(NamesIn(dir / "out"), want);  // every save, and no file of another format
    for (const std::string& name : NamesIn(dir / "out")) {
      EXPECT_TRUE(Complete(dir / "out" / name, f)) << name;
    }
  }
}

TEST(SavingProgram, SignalDuringSavesLeavesOnlyCompletePaintings) {
  NB_NEED_PROGRAM();
  test::TempFolder dir;
  ASSERT_TRUE(test::MakePhoto(dir / "big.jpg", 1600, 1200));
  const int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
  for (const Format& f : kFormats) {
    const std::regex saved(std::string("NB5big [0-9]+\\") + f.extension);
    for (int sig : kSignals) {
      for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(std::string(f.option) + ", " + strsignal(sig) + ", round " +
                     std::to_string(round));
        fs::remove_all(dir / "out");
        const pid_t pid = StartProgram(PaintSteps(f.option, 60, "big.jpg"), dir.path());
        ASSERT_GT(pid, 0);
        // Once saves are going on, most of the program's time is spent in one.
        const auto start = std::chrono::steady_clock::now();
        std::error_code ec;
        while (std::distance(fs::directory_iterator(dir / "out", ec), fs::directory_iterator()) <
                   2 + round &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * round));
        ::kill(pid, sig);
        const int status = WaitFor(pid);
        // The program may ignore SIGPIPE (it handles a closed report stream itself).
        if (!(sig == SIGPIPE && WIFEXITED(status))) {
          EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
        }
        const std::set<std::string> names = NamesIn(dir / "out");
        EXPECT_GE(names.size(), 2u);
        for (const std::string& name : names) {
          EXPECT_TRUE(std::regex_match(name, saved)) << name;
          EXPECT_TRUE(Complete(dir / "out" / name, f)) << name;
        }
      }
    }
  }
}

}  // namespace
}  // namespace nb
