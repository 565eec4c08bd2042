#include "core/cores.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "core/cgroup.h"

namespace nb {

namespace {

std::optional<long long> NumberAt(std::string_view text, size_t& at) {
  while (at < text.size() && text[at] == ' ') ++at;
  long long v = 0;
  const auto [end, ec] = std::from_chars(text.data() + at, text.data() + text.size(), v);
  if (ec != std::errc()) return std::nullopt;
  at = static_cast<size_t>(end - text.data());
  return v;
}

std::optional<std::string> FileText(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The cgroup (version 2) the process is in, from /proc/self/cgroup's "0::/path" line.
std::optional<std::string> OwnCgroup() {
  const std::optional<std::string> text = FileText("/proc/self/cgroup");
  if (!text) return std::nullopt;
  std::istringstream lines(*text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("0::", 0) == 0) return line.substr(3);
  }
  return std::nullopt;
}

int AffinityCores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
  return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
}

}  // namespace

std::optional<int> CoresOfCpuMax(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  if (text.substr(at, 3) == "max") return std::nullopt;
  const std::optional<long long> quota = NumberAt(text, at), period = NumberAt(text, at);
  if (!quota || !period || *quota <= 0 || *period <= 0) return std::nullopt;
  return static_cast<int>(std::clamp<long long>(*quota / *period, 1, 1 << 20));
}

int UsableCores() {
  int cores = AffinityCores();
  if (const std::optional<std::string> group = OwnCgroup()) {
    const auto limit = GroupLimit("/sys/fs/cgroup", *group, "cpu.max",
                                  [](const std::string& text) -> std::optional<uint64_t> {
                                    if (const auto c = CoresOfCpuMax(text)) return *c;
                                    return std::nullopt;
                                  });
    if (limit) cores = static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(cores), *limit));
  }
  return std::max(cores, 1);
}

int ThreadsPerPhoto(int cores, int photos, int requested) {
  cores = std::max(cores, 1);
  if (requested > 0) return std::min(requested, cores);
  return std::max(cores / std::max(photos, 1), 1);
}

}  // namespace nb
