/*
 * Checks CheckReportPath, which decides whether an existing path may take a report. A regular file
 * is accepted when it is empty or when its first line starts a report object that has both photo
 * and ok. Any other regular file is refused with a reason saying it is left as it is. Pipes and
 * /dev/null are accepted, and a block device is refused.
 */
#include "batch/report_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "output/test_files.h"

namespace nb::batch {
namespace {

// The first line is 40 bytes long, so cutting the text at 60 bytes stops partway into the second
// line.
constexpr char kReport[] =
    "{\"photo\":\"a.jpg\",\"ok\":true,\"width\":160}\n{\"photo\":\"b.jpg\",\"ok\":false}\n";

// Only the first line decides the outcome. A first line cut after "ok": still counts, while one
// cut before ok, or one lacking ok even when the next line has it, does not.
TEST(ReportFile, ReplacesOnlyAnEmptyFileOrAReport) {
  const struct {
    const char* what;
    std::string text;
    bool replaced;
  } cases[] = {
      {"an empty file", "", true},
      {"a report", kReport, true},
      {"a report cut short in its second line", std::string(kReport).substr(0, 60), true},
      {"a report cut short in its first line", "{\"photo\":\"a.jpg\",\"ok\":tr", true},
      {"a preset", "{\n  \"version\": 1,\n  \"sliders\": {}\n}\n", false},
      {"a preset on one line", "{\"version\": 1, \"photo\": \"a.jpg\"}\n", false},
      {"a first line without ok", "{\"photo\":\"a.jpg\"}\n{\"photo\":\"b.jpg\",\"ok\":true}\n",
       false},
      {"a first line cut before ok", "{\"photo\":\"a.jpg\"", false},
      {"a text that names them", "photo ok\n", false},
      {"a photo", "\xFF\xD8\xFF\xE0 JFIF", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempFolder dir;
    test::WriteText(dir / "r.jsonl", c.text);
    const Status s = CheckReportPath((dir / "r.jsonl").string(), {});
    EXPECT_EQ(s.ok(), c.replaced) << s.reason();
    // A refusal must also say that the file was kept, so the reason text is checked as well as the
    // status.
    if (!c.replaced) {
      EXPECT_NE(s.reason().find("holds no report; it is left as it is"), std::string::npos)
          << s.reason();
    }
  }
}

TEST(ReportFile, PipesAndCharacterDevicesAreWrittenToDisksRefused) {
  test::TempFolder dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  std::vector<std::pair<std::string, bool>> cases{{(dir / "fifo").string(), true},
                                                  {"/dev/null", true}};
  // mknod of a block device needs root, so that case is added only when running with an effective
  // uid of 0.
  if (::geteuid() == 0) {
    ASSERT_EQ(::mknod((dir / "block").c_str(), S_IFBLK | 0600, makedev(7, 0)), 0);
    cases.emplace_back((dir / "block").string(), false);
  }
  for (const auto& [path, written] : cases) {
    SCOPED_TRACE(path);
    const Status s = CheckReportPath(path, {});
    EXPECT_EQ(s.ok(), written) << s.reason();
  }
}

}  // namespace
}  // namespace nb::batch
