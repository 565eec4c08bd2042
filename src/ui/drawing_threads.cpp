#include "ui/drawing_threads.h"

#include <QSemaphore>
#include <QThreadPool>
#include <memory>

namespace nb::ui {

namespace {
// Far longer than a thread takes to start; only a thread that was refused takes longer.
constexpr int kStartMs = 10000;
}  // namespace

bool KeepDrawingThreads(int threads) {
  QThreadPool* pool = QThreadPool::globalInstance();
  pool->setExpiryTimeout(-1);
  pool->setMaxThreadCount(threads);
  struct Gates {
    QSemaphore started, go, finished;
  };
  const auto gates = std::make_shared<Gates>();  // a refused task may outlive this call
  // Each task waits until all have started, so that each has a thread of its own.
  for (int i = 0; i < threads; ++i) {
    pool->start([gates] {
      gates->started.release();
      gates->go.acquire();
      gates->finished.release();
    });
  }
  const bool all = gates->started.tryAcquire(threads, kStartMs);
  gates->go.release(threads);
  if (all) gates->finished.acquire(threads);
  return all;
}

}  // namespace nb::ui
