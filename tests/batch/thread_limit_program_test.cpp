// `nubaros paint` where the system gives few threads: the user's process limit (ulimit -u).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "batch/program.h"
#include "io/profiled_pictures.h"
#include "process_limit.h"

namespace nb {
namespace {

namespace fs = std::filesystem;

using test::Outcome;
using test::RunProgram;
using test::RunSetup;

// An Adobe RGB JPEG large enough that its colours are converted on a thread of their own while
// it is read.
void WriteProfiledPhoto(const fs::path& path) {
  constexpr int kW = 640, kH = 480;
  std::vector<uint8_t> samples;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      samples.insert(samples.end(),
                     {static_cast<uint8_t>(x * 255 / kW), static_cast<uint8_t>(y * 255 / kH),
                      static_cast<uint8_t>((x + y) % 256)});
    }
  }
  const std::vector<uint8_t> bytes = test::Jpeg(samples, kW, kH, 3, test::AdobeRgbProfile());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// Every thread the program starts (photo workers, a photo's painters, the colour conversion, the
// time-lapse encoder) may be refused: the photos are painted on the threads there are, to the
// same bytes, with one line that says so.
TEST(ThreadLimit, PhotosArePaintedAlikeOnTheThreadsThereAre) {
  NB_NEED_PROGRAM();
  if (test::UnderProcessLimit(1).empty()) GTEST_SKIP() << "no prlimit or setpriv (util-linux)";
  test::TempFolder dir;
  fs::permissions(dir.path(), fs::perms::all);  // the limited user paints here
  ASSERT_TRUE(test::MakePhoto(dir / "a.png", 160, 120));
  WriteProfiledPhoto(dir / "c.jpg");
  const auto args = [](const std::string& out, const std::vector<std::string>& more) {
    std::vector<std::string> a{"paint",        "--seed",   "3", "--timelapse",
                               "webp",         "--frames", "6", "--report",
                               out + ".jsonl", "-o",       out};
    a.insert(a.end(), more.begin(), more.end());
    a.insert(a.end(), {"a.png", "c.jpg"});
    return a;
  };
  const Outcome free = RunProgram(args("free", {}), dir.path());
  ASSERT_EQ(free.status, 0) << free.err;
  EXPECT_EQ(free.err, "");
  const std::set<std::string> names = test::NamesIn(dir / "free");
  ASSERT_EQ(names.size(), 4u);  // a painting and its time-lapse for each photo
  const std::vector<uint8_t> report = test::ReadBytes(dir / "free.jsonl");

  const struct {
    int processes;
    std::vector<std::string> jobs;
  } cases[] = {
      {1, {}},           // no thread but the program's own: it paints every photo itself
      {1, {"-j", "2"}},  // two workers asked for, none had
      {2, {"-j", "1"}},  // the worker, but none of the photo's painters
      {2, {"-j", "2"}},  // one worker of two
  };
  for (const auto& c : cases) {
    const std::string out = "limit" + std::to_string(c.processes) + "j" +
                            (c.jobs.empty() ? std::string("default") : c.jobs[1]);
    SCOPED_TRACE(out);
    RunSetup setup;
    setup.under = test::UnderProcessLimit(c.processes);
    const Outcome r = RunProgram(args(out, c.jobs), dir.path(), setup);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.rfind("nubaros paint: painting on fewer threads: ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(test::NamesIn(dir / out), names);
    for (const std::string& name : names) {
      EXPECT_TRUE(test::SameBytes(dir / "free" / name, dir / out / name)) << name;
    }
    // The whole report, as the free run wrote it but for the folder and the seconds.
    std::string expected(report.begin(), report.end());
    for (size_t at = 0; (at = expected.find("free/", at)) != std::string::npos;) {
      expected.replace(at, 5, out + "/");
    }
    const std::vector<uint8_t> written = test::ReadBytes(dir / (out + ".jsonl"));
    EXPECT_EQ(test::SortedWithoutSeconds({written.begin(), written.end()}),
              test::SortedWithoutSeconds(expected));
  }
}

// One thread a photo (--threads 1) and one worker: the colours of a large profiled photo are
// converted on the photo's thread, so a system that gives the worker alone refuses nothing.
TEST(ThreadLimit, OneThreadAPhotoAsksForNoOther) {
  NB_NEED_PROGRAM();
  if (test::UnderProcessLimit(1).empty()) GTEST_SKIP() << "no prlimit or setpriv (util-linux)";
  test::TempFolder dir;
  fs::permissions(dir.path(), fs::perms::all);
  WriteProfiledPhoto(dir / "c.jpg");
  RunSetup setup;
  setup.under = test::UnderProcessLimit(2);  // the program and its one worker
  const Outcome r =
      RunProgram({"paint", "--seed", "3", "-j", "1", "--threads", "1", "-o", "out", "c.jpg"},
                 dir.path(), setup);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(test::NamesIn(dir / "out"), std::set<std::string>{"NB5c 1.BMP"});
}

}  // namespace
}  // namespace nb
