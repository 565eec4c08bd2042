#include "core/start_thread.h"

#include <cstdio>
#include <mutex>
#include <system_error>
#include <utility>

namespace nb {

namespace {

std::mutex sayMutex;
std::function<void(const std::string&)> sayLine;  // under sayMutex
std::once_flag said;

}  // namespace

std::thread StartThread(std::function<void()> work) {
  try {
    return std::thread(std::move(work));
  } catch (const std::system_error& e) {
    std::call_once(said, [&e] {
      const std::string line =
          "painting on fewer threads: the system gives no more (" + e.code().message() + ")";
      std::lock_guard lock(sayMutex);
      if (sayLine) {
        sayLine(line);
      } else {
        std::fprintf(stderr, "nubaros: %s\n", line.c_str());
      }
    });
    return {};
  }
}

void SayFewerThreadsBy(std::function<void(const std::string& line)> say) {
  std::lock_guard lock(sayMutex);
  sayLine = std::move(say);
}

}  // namespace nb
