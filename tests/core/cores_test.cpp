#include "core/cores.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <thread>

namespace nb {
namespace {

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
  EXPECT_LE(cores, std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace
}  // namespace nb
