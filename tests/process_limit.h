#pragma once
// Running a program where the system gives few threads: the user's process limit (ulimit -u).
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace nb::test {

/// The command under which a program gets at most `processes` processes and threads from the
/// system: prlimit, run as a user other than root (whose threads are never refused) when the test
/// runs as root. Empty when util-linux's tools are not there.
inline std::vector<std::string> UnderProcessLimit(int processes) {
  std::vector<std::string> under;
  if (::geteuid() == 0) {
    if (!std::filesystem::exists("/usr/bin/setpriv")) return {};
    // The limit counts every process of the user: one of this test's own, that nothing else runs
    // as (not even a test program running beside this one).
    const std::string id = std::to_string(61000 + ::getpid() % 3000);
    under = {"/usr/bin/setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"};
  }
  if (!std::filesystem::exists("/usr/bin/prlimit")) return {};
  under.insert(under.end(), {"/usr/bin/prlimit", "--nproc=" + std::to_string(processes), "--"});
  return under;
}

}  // namespace nb::test
