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

}  // namespace nb
