#include "core/worker_pool.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "core/start_thread.h"

namespace nb {

namespace {

inline void Relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// The strokes between two marks take from a few to a few hundred microseconds, and a thread
// put to sleep takes tens of microseconds to wake: spinning for about as long as the work
// between marks keeps the threads in step, and a longer wait (a busy machine, a window
// repainting) still gives the core away.
constexpr auto kSpin = std::chrono::microseconds(200);

template <class Done>
void SpinThenWait(const std::atomic<int>& value, Done done) {
  const auto until = std::chrono::steady_clock::now() + kSpin;
  for (int i = 0;; ++i) {
    if (done(value.load(std::memory_order_acquire))) return;
    Relax();
    if (i % 64 == 63 && std::chrono::steady_clock::now() > until) break;
  }
  for (int seen = value.load(std::memory_order_acquire); !done(seen);
       seen = value.load(std::memory_order_acquire)) {
    value.wait(seen, std::memory_order_acquire);
  }
}

}  // namespace

void WaitAtLeast(const std::atomic<int>& counter, int least) {
  SpinThenWait(counter, [least](int v) { return v >= least; });
}

WorkerPool::WorkerPool(int threads) {
  const int own = std::max(threads, 1) - 1;
  workers_.reserve(own);
  for (int part = 1; part <= own; ++part) {
    std::thread worker = StartThread([this, part] { Work(part); });
    if (!worker.joinable()) break;  // the parts so far share the work
    workers_.push_back(std::move(worker));
  }
}

WorkerPool::~WorkerPool() {
  stop_ = true;
  running_.store(static_cast<int>(workers_.size()), std::memory_order_relaxed);
  round_.fetch_add(1, std::memory_order_release);
  round_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void WorkerPool::Run(const std::function<void(int)>& task) {
  if (workers_.empty()) {
    task(0);
    return;
  }
  task_ = &task;
  failed_ = nullptr;
  running_.store(static_cast<int>(workers_.size()), std::memory_order_relaxed);
  round_.fetch_add(1, std::memory_order_release);
  round_.notify_all();
  std::exception_ptr own;
  try {
    task(0);
  } catch (...) {
    own = std::current_exception();
  }
  // Whatever part 0 did, no worker may still be at work when this returns.
  SpinThenWait(running_, [](int v) { return v == 0; });
  task_ = nullptr;
  if (own) std::rethrow_exception(own);
  if (failed_) std::rethrow_exception(failed_);
}

void WorkerPool::Work(int part) {
  int seen = 0;
  for (;;) {
    SpinThenWait(round_, [seen](int v) { return v != seen; });
    seen = round_.load(std::memory_order_acquire);
    if (stop_) return;
    try {
      (*task_)(part);
    } catch (...) {
      std::lock_guard lock(failedMutex_);
      if (!failed_) failed_ = std::current_exception();
    }
    if (running_.fetch_sub(1, std::memory_order_acq_rel) == 1) running_.notify_all();
  }
}

}  // namespace nb
