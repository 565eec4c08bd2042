#pragma once
// Limits a batch scheduler's task or a container sets through its control group.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace nb {

/// The lowest limit the file `file` gives for the control group `group` (its path as
/// /proc/self/cgroup names it) in the hierarchy mounted at `mount`: in the group's folder, in
/// every folder above it, and in the mount's own (in a container the group's path may name the
/// host's tree). `limit` reads a file's text: a limit, or none ("max", unreadable).
std::optional<uint64_t> GroupLimit(
    const std::filesystem::path& mount, const std::string& group, const char* file,
    const std::function<std::optional<uint64_t>(const std::string& text)>& limit);

/// The same walk for a limit that more than one file gives: `limit` reads a group's folder.
std::optional<uint64_t> GroupFolderLimit(
    const std::filesystem::path& mount, const std::string& group,
    const std::function<std::optional<uint64_t>(const std::filesystem::path& folder)>& limit);

/// The lowest limit over the control groups of this process (`root`/proc/self/cgroup): `limit`
/// answers for one group, given its hierarchy's controllers ("" for the unified v2 one, else
/// v1's comma-separated names) and the group's path.
std::optional<uint64_t> LowestGroupLimit(
    const std::filesystem::path& root,
    const std::function<std::optional<uint64_t>(const std::string& controllers,
                                                const std::string& group)>& limit);

/// Whether v1's comma-separated `controllers` ("cpu,cpuacct") hold `controller`.
bool HoldsController(const std::string& controllers, const char* controller);

}  // namespace nb
