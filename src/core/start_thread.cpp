/*
 * Starts threads the system may refuse, and measures how many it grants. StartThread reports its
 * first refusal once per process, through the callback set by SayFewerThreadsBy or to standard
 * error; both read that callback under sayMutex. ThreadsGiven keeps each probe thread blocked
 * until all have been asked for, then releases and joins them, and waits for their kernel tasks to
 * disappear.
 */
#include "core/start_thread.h"

#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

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

int ThreadsGiven(int wanted) {
  std::mutex mutex;
  std::condition_variable asked;
  bool done = false;
  std::vector<pid_t> ids;  // under mutex
  std::vector<std::thread> held;
  try {
    while (static_cast<int>(held.size()) < wanted) {
      held.emplace_back([&] {
        std::unique_lock lock(mutex);
        ids.push_back(::gettid());
        // Each thread stays alive until done is set, so every new thread counts on top of those
        // already made.
        asked.wait(lock, [&done] { return done; });
      });
    }
  } catch (const std::system_error&) {
    // As many as were given.
  }
  {
    std::lock_guard lock(mutex);
    done = true;
  }
  asked.notify_all();
  for (std::thread& t : held) t.join();
  // A joined thread still counts against the user's limit until the kernel has reaped it.
  for (const pid_t id : ids) {
    std::error_code ec;
    // A task missing from /proc/self/task has been reaped; exists also returns false on an error,
    // so an error counts as gone.
    while (std::filesystem::exists("/proc/self/task/" + std::to_string(id), ec)) {
      std::this_thread::yield();
    }
  }
  return static_cast<int>(held.size());
}

void SayFewerThreadsBy(std::function<void(const std::string& line)> say) {
  std::lock_guard lock(sayMutex);
  sayLine = std::move(say);
}

}  // namespace nb
