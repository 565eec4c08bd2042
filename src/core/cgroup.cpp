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

}  // namespace nb
