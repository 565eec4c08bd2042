#pragma once
// How many cores the process may use, as a batch scheduler's task or a container limits it.
#include <filesystem>
#include <optional>
#include <string_view>

namespace nb {

/// The whole cores a cgroup's cpu.max ("QUOTA PERIOD", or "max PERIOD" for no limit) allows:
/// QUOTA / PERIOD rounded down, at least 1; none without a limit or on text it cannot read.
std::optional<int> CoresOfCpuMax(std::string_view text);

/// The whole cores the control groups of this process allow: the lowest limit of its groups and
/// of every group above them, cgroup v2's cpu.max or v1's cpu.cfs_quota_us over
/// cpu.cfs_period_us (rounded down, at least 1); none without a limit. `root` is where /proc and
/// /sys are found.
std::optional<int> GroupCores(const std::filesystem::path& root = "/");

/// The cores this process may use: those of its affinity mask, no more than GroupCores; at least 1.
int UsableCores();

/// The threads each photo paints on when `photos` are painted at once over `cores`: `requested`
/// when given (> 0), else the cores shared out; never more than the cores, at least 1.
int ThreadsPerPhoto(int cores, int photos, int requested);

}  // namespace nb
