/*
 * Finds the lowest limit this process's control groups set by reading files in their hierarchies.
 * LowestGroupLimit splits each /proc/self/cgroup line into controllers and group path and asks its
 * callback. A callback can use GroupLimit, which reads one file per folder along
 * GroupFolderLimit's walk from the group's folder up to the mount.
 */
#include "core/cgroup.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace nb {

namespace fs = std::filesystem;

std::optional<uint64_t> GroupFolderLimit(
    const fs::path& mount, const std::string& group,
    const std::function<std::optional<uint64_t>(const fs::path& folder)>& limit) {
  std::optional<uint64_t> lowest;
  // relative_path drops the group's leading '/', which would otherwise make the / operator discard
  // the mount. E.g. mount /sys/fs/cgroup with group /a/b reads a/b, then a, then the mount.
  for (fs::path at = (mount / fs::path(group).relative_path()).lexically_normal();;
       at = at.parent_path()) {
    if (const auto v = limit(at)) lowest = std::min(lowest.value_or(*v), *v);
    if (at.native().size() <= mount.native().size() || at.parent_path() == at) break;
  }
  if (const auto v = limit(mount)) lowest = std::min(lowest.value_or(*v), *v);
  return lowest;
}

std::optional<uint64_t> GroupLimit(
    const fs::path& mount, const std::string& group, const char* file,
    const std::function<std::optional<uint64_t>(const std::string& text)>& limit) {
  return GroupFolderLimit(mount, group, [&](const fs::path& folder) -> std::optional<uint64_t> {
    std::ifstream stream(folder / file);
    if (!stream) return std::nullopt;
    std::ostringstream text;
    text << stream.rdbuf();
    return limit(text.str());
  });
}

std::optional<uint64_t> LowestGroupLimit(
    const fs::path& root,
    const std::function<std::optional<uint64_t>(const std::string& controllers,
                                                const std::string& group)>& limit) {
  std::optional<uint64_t> lowest;
  // Lines "0::/path" (v2) and "N:controllers:/path" (v1).
  std::ifstream groups(root / "proc/self/cgroup");
  for (std::string line; std::getline(groups, line);) {
    const size_t a = line.find(':'), b = a == std::string::npos ? a : line.find(':', a + 1);
    if (b == std::string::npos) continue;
    if (const auto v = limit(line.substr(a + 1, b - a - 1), line.substr(b + 1))) {
      lowest = std::min(lowest.value_or(*v), *v);
    }
  }
  return lowest;
}

bool HoldsController(const std::string& controllers, const char* controller) {
  // Commas on both sides make only whole names match: "cpu" is found in "cpu,cpuacct", but "acct"
  // is not.
  return ("," + controllers + ",").find("," + std::string(controller) + ",") != std::string::npos;
}

}  // namespace nb
