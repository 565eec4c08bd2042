/*
 * Works out how many cores the process may use. It starts from the CPUs in its affinity mask and
 * lowers that to the smallest CPU quota among its control groups. A cgroup v2 group's cpu.max text
 * is parsed by CoresOfCpuMax, and a v1 group's cpu.cfs_quota_us and cpu.cfs_period_us are read
 * from the cpu controller's mount. Both cases reduce to WholeCores: quota over period, rounded
 * down and kept in 1..2^20. LowestGroupLimit takes the lowest over the chain of groups, and
 * ThreadsPerPhoto shares the final count among photos painted at once.
 */
#include "core/cores.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <string>
#include <thread>

#include "core/cgroup.h"

namespace nb {

namespace {

// Reads a whole number at `at` after leading blanks and moves `at` just past it. On failure it
// returns none, with `at` moved past the blanks only. It is called twice in a row for cpu.max's
// two fields.
std::optional<long long> NumberAt(std::string_view text, size_t& at) {
  while (at < text.size() && text[at] == ' ') ++at;
  long long v = 0;
  const auto [end, ec] = std::from_chars(text.data() + at, text.data() + text.size(), v);
  if (ec != std::errc()) return std::nullopt;
  at = static_cast<size_t>(end - text.data());
  return v;
}

std::optional<int> WholeCores(long long quota, long long period) {
  if (quota <= 0 || period <= 0) return std::nullopt;
  // Example: quota 150000 over period 100000 gives 1, since 1.5 is rounded down. A quota below one
  // period, such as 50000 over 100000, gives 0, which is raised to 1.
  return static_cast<int>(std::clamp<long long>(quota / period, 1, 1 << 20));
}

std::optional<long long> NumberIn(const std::filesystem::path& file) {
  std::ifstream in(file);
  long long v = 0;
  if (in >> v) return v;
  return std::nullopt;
}

// cgroup v1's quota, in a group's cpu.cfs_quota_us ("-1" for none) over its cpu.cfs_period_us.
std::optional<uint64_t> CoresOfCfsQuota(const std::filesystem::path& folder) {
  const std::optional<long long> quota = NumberIn(folder / "cpu.cfs_quota_us");
  const std::optional<long long> period = NumberIn(folder / "cpu.cfs_period_us");
  if (!quota || !period) return std::nullopt;
  // A v1 quota of -1 fails WholeCores's positive check, so that group sets no limit.
  if (const std::optional<int> cores = WholeCores(*quota, *period)) return *cores;
  return std::nullopt;
}

int AffinityCores() {
  cpu_set_t set;
  // CPU_COUNT counts the CPUs the mask allows. If the call fails, the hardware thread count is
  // used instead, and a 0 from it is taken as 1.
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
  return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
}

}  // namespace

std::optional<int> CoresOfCpuMax(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  // Only the first three characters after the blanks are compared, so any quota field starting
  // with "max" means no limit.
  if (text.substr(at, 3) == "max") return std::nullopt;
  const std::optional<long long> quota = NumberAt(text, at), period = NumberAt(text, at);
  if (!quota || !period) return std::nullopt;
  return WholeCores(*quota, *period);
}

std::optional<int> GroupCores(const std::filesystem::path& root) {
  const std::filesystem::path sys = root / "sys/fs/cgroup";
  const std::optional<uint64_t> lowest = LowestGroupLimit(
      root,
      [&](const std::string& controllers, const std::string& group) -> std::optional<uint64_t> {
        // An empty controller list is the v2 entry: that group's cpu.max is read directly under
        // sys/fs/cgroup.
        if (controllers.empty()) {
          return GroupLimit(sys, group, "cpu.max",
                            [](const std::string& text) -> std::optional<uint64_t> {
                              if (const auto c = CoresOfCpuMax(text)) return *c;
                              return std::nullopt;
                            });
        }
        // A v1 line for other controllers carries no CPU limit.
        if (!HoldsController(controllers, "cpu")) return std::nullopt;
        // Mounted as "cpu" beside "cpu,cpuacct" by systemd, or under the controllers' names.
        const std::filesystem::path mount =
            std::filesystem::is_directory(sys / "cpu") ? sys / "cpu" : sys / controllers;
        return GroupFolderLimit(mount, group, CoresOfCfsQuota);
      });
  if (!lowest) return std::nullopt;
  // Every limit comes from WholeCores, so it lies within 1..2^20 and fits an int.
  return static_cast<int>(*lowest);
}

int UsableCores() {
  int cores = AffinityCores();
  // Example: 16 CPUs in the mask and a group quota of 4 cores give 4.
  if (const std::optional<int> limit = GroupCores()) cores = std::min(cores, *limit);
  return std::max(cores, 1);
}

int ThreadsPerPhoto(int cores, int photos, int requested) {
  cores = std::max(cores, 1);
  // Example: with 8 cores, 3 photos and no request, each photo gets 8 / 3 = 2 threads. A request
  // of 12 gives 8.
  if (requested > 0) return std::min(requested, cores);
  return std::max(cores / std::max(photos, 1), 1);
}

}  // namespace nb
