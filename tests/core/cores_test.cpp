/*
 * Tests how the number of usable cores is found and shared out. CoresOfCpuMax turns a cgroup v2
 * cpu.max text into whole cores. GroupCores reads the process's groups under a given root, here a
 * /proc and /sys tree written into a temporary folder. ThreadsPerPhoto divides the cores among the
 * photos, and UsableCores keeps the result within the machine. A missing or unlimited quota is
 * std::nullopt, never a number.
 */
#include "core/cores.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "output/test_files.h"

namespace nb {
namespace {

// The quota divided by the period is rounded down but is at least 1: 50000 / 100000 gives 1, and
// 400000 / 50000 gives 8. "max", empty text, a non-number, a missing period, a zero period and a
// negative quota all give nullopt.
TEST(CoresOfCpuMax, ReadsWholeCoresOfTheQuota) {
  const struct {
    const char* text;
    std::optional<int> cores;
  } cases[] = {
      {"max 100000\n", std::nullopt},
      {"200000 100000\n", 2},
      {"150000 100000", 1},  // one and a half: the half would only be throttled
      {"50000 100000\n", 1},
      {"400000 50000\n", 8},
      {"", std::nullopt},
      {"abc 100000", std::nullopt},
      {"100000", std::nullopt},
      {"100000 0", std::nullopt},
      {"-1 100000", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(CoresOfCpuMax(c.text), c.cores) << c.text;
}

// A /proc and /sys of our own: the cores are the lowest limit of the process's groups and
// their parents.
TEST(GroupCores, TakesTheLowestCpuLimitOfTheGroups) {
  // For v2, the path after "0::" is looked up under sys/fs/cgroup and walked up to sys/fs/cgroup
  // itself. That is why the container case, whose /host/path is absent, still finds the root's
  // cpu.max. For v1, only a line whose controllers include cpu counts ("cpu,cpuacct" does,
  // "cpuset" does not), and its quota and period files are read. A quota of -1 means no limit, and
  // a quota with no period gives nothing. A parent's 150000 over its own 50000 period gives 3.
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // path under the root, text
    std::optional<int> cores;
  } cases[] = {
      {"no limit", {{"proc/self/cgroup", "0::/user.slice\n"}}, std::nullopt},
      {"v2 max",
       {{"proc/self/cgroup", "0::/a/b\n"}, {"sys/fs/cgroup/a/b/cpu.max", "max 100000\n"}},
       std::nullopt},
      {"v2 own limit",
       {{"proc/self/cgroup", "0::/a/b\n"}, {"sys/fs/cgroup/a/b/cpu.max", "300000 100000\n"}},
       3},
      {"v2 parent's limit",
       {{"proc/self/cgroup", "0::/a/b\n"},
        {"sys/fs/cgroup/a/b/cpu.max", "max 100000\n"},
        {"sys/fs/cgroup/a/cpu.max", "200000 100000\n"}},
       2},
      {"v2 container root",
       {{"proc/self/cgroup", "0::/host/path\n"}, {"sys/fs/cgroup/cpu.max", "100000 100000\n"}},
       1},
      {"v1 quota",
       {{"proc/self/cgroup", "2:cpuacct:/\n1:cpu:/job\n0::/\n"},
        {"sys/fs/cgroup/cpu/job/cpu.cfs_quota_us", "100000\n"},
        {"sys/fs/cgroup/cpu/job/cpu.cfs_period_us", "100000\n"}},
       1},
      {"v1 none",
       {{"proc/self/cgroup", "1:cpu:/job\n"},
        {"sys/fs/cgroup/cpu/job/cpu.cfs_quota_us", "-1\n"},
        {"sys/fs/cgroup/cpu/job/cpu.cfs_period_us", "100000\n"}},
       std::nullopt},
      {"v1 parent's quota, its own period",
       {{"proc/self/cgroup", "1:cpu:/a/b\n"},
        {"sys/fs/cgroup/cpu/a/b/cpu.cfs_quota_us", "-1\n"},
        {"sys/fs/cgroup/cpu/a/b/cpu.cfs_period_us", "100000\n"},
        {"sys/fs/cgroup/cpu/a/cpu.cfs_quota_us", "150000\n"},
        {"sys/fs/cgroup/cpu/a/cpu.cfs_period_us", "50000\n"}},
       3},
      {"v1 cpu and cpuacct together",
       {{"proc/self/cgroup", "3:cpu,cpuacct:/docker/1\n"},
        {"sys/fs/cgroup/cpu,cpuacct/docker/1/cpu.cfs_quota_us", "200000\n"},
        {"sys/fs/cgroup/cpu,cpuacct/docker/1/cpu.cfs_period_us", "100000\n"}},
       2},
      {"v1 container root",
       {{"proc/self/cgroup", "1:cpu:/host/path\n"},
        {"sys/fs/cgroup/cpu/cpu.cfs_quota_us", "100000\n"},
        {"sys/fs/cgroup/cpu/cpu.cfs_period_us", "100000\n"}},
       1},
      {"v1 quota without its period",
       {{"proc/self/cgroup", "1:cpu:/job\n"},
        {"sys/fs/cgroup/cpu/job/cpu.cfs_quota_us", "100000\n"}},
       std::nullopt},
      {"v1 cpuset is not cpu",
       {{"proc/self/cgroup", "3:cpuset:/job\n"},
        {"sys/fs/cgroup/cpuset/job/cpu.cfs_quota_us", "100000\n"},
        {"sys/fs/cgroup/cpuset/job/cpu.cfs_period_us", "100000\n"}},
       std::nullopt},
      {"v2 without cpu.max beside a v1 quota",
       {{"proc/self/cgroup", "1:cpu:/job\n0::/job\n"},
        {"sys/fs/cgroup/cpu/job/cpu.cfs_quota_us", "100000\n"},
        {"sys/fs/cgroup/cpu/job/cpu.cfs_period_us", "100000\n"}},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempFolder root;
    for (const auto& [path, text] : c.files) {
      std::filesystem::create_directories((root / path).parent_path());
      test::WriteText(root / path, text);
    }
    EXPECT_EQ(GroupCores(root.path()), c.cores);
  }
  // Without proc/self/cgroup under the root there is no limit.
  test::TempFolder empty;
  EXPECT_EQ(GroupCores(empty.path()), std::nullopt);
}

// With no request, cores are divided by photos, rounded down, with at least 1: 8 / 3 gives 2. Zero
// photos get every core, and zero cores still give 1. A request is used whole but capped at the
// cores: 4 asked on 2 cores gives 2, and 2 asked for each of 2 photos stays 2.
TEST(ThreadsPerPhoto, SharesTheCoresOutUnlessAskedAndNeverExceedsThem) {
  const struct {
    int cores, photos, requested, threads;
  } cases[] = {
      {2, 1, 0, 2}, {2, 2, 0, 1}, {8, 3, 0, 2}, {2, 5, 0, 1}, {4, 0, 0, 4},
      {8, 1, 3, 3}, {2, 1, 4, 2}, {2, 2, 2, 2}, {0, 1, 0, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ThreadsPerPhoto(c.cores, c.photos, c.requested), c.threads)
        << c.cores << " cores, " << c.photos << " photos, " << c.requested << " asked";
  }
}

TEST(UsableCores, IsAtLeastOneAndNoMoreThanTheMachineHas) {
  const int cores = UsableCores();
  EXPECT_GE(cores, 1);
  // hardware_concurrency may return 0, so the bound is at least 1.
  EXPECT_LE(cores, std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace
}  // namespace nb
