#pragma once
// Threads kept for the whole life of a session, so that a pass that runs many short parts (a
// window of strokes between two progress marks) pays a wake-up, not a thread start, for each.
#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace nb {

/// Waits until `counter` holds at least `least`: spins a little (the other side is usually
/// running on another core), then sleeps on it. Pairs with a release store and notify_all.
void WaitAtLeast(const std::atomic<int>& counter, int least);

class WorkerPool {
 public:
  /// A pool of `threads` threads in all: the caller of Run and threads - 1 of its own (at
  /// least 1 in all); fewer of its own when the system gives no more.
  explicit WorkerPool(int threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int Threads() const { return static_cast<int>(workers_.size()) + 1; }

  /// Runs task(part) for every part 0..Threads() - 1, part 0 on the calling thread, and
  /// returns once every part has returned. An exception of any part is thrown here after all
  /// parts have ended (the first, when several throw); the pool stays usable.
  void Run(const std::function<void(int)>& task);

 private:
  void Work(int part);

  std::vector<std::thread> workers_;
  const std::function<void(int)>* task_ = nullptr;
  std::atomic<int> round_{0};    // bumped to start the parts, read by the workers
  std::atomic<int> running_{0};  // workers still in this round
  bool stop_ = false;            // set before the last round; read after round_ moves
  std::mutex failedMutex_;
  std::exception_ptr failed_;
};

}  // namespace nb
