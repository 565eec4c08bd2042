#pragma once
#include <algorithm>
#include <atomic>

#include "core/progress.h"
#include "core/services.h"
#include "core/worker_pool.h"

namespace nb {

/// What a pass over rows shows after each row: nothing, a chance for the window to repaint
/// the pad, or the rows' progress moved to row x total / (aspect x divisor) and then the
/// repaint.
class RowProgress {
 public:
  /// Shows nothing.
  RowProgress() = default;
  /// Lets the window repaint after each row.
  static RowProgress Ticks(Services& services) { return RowProgress(nullptr, &services, 0, 0); }
  /// Moves `progress` after each row, then lets the window repaint.
  static RowProgress Counting(Progress& progress, Services& services, double aspect,
                              double divisor) {
    return RowProgress(&progress, &services, aspect, divisor);
  }
  /// The same, for a pass that may share its rows out among the pool's threads: only where
  /// nothing looks at the pad between rows, since each row is then reported after all are done.
  RowProgress Sharing(WorkerPool* pool) const {
    RowProgress p = *this;
    p.pool_ = pool;
    return p;
  }

  void AfterRow(double row) const {
    if (progress_ != nullptr) progress_->MoveTo(row * progress_->Total() / (aspect_ * divisor_));
    if (services_ != nullptr) services_->Progress();
  }

  /// Runs row(y) for y = first..last, each followed by AfterRow(y). With a pool, for a pass
  /// whose rows are independent of each other, the rows are painted in runs on its threads,
  /// then reported in order.
  template <class Row>
  void ForRows(int first, int last, Row row) const {
    ForRuns(first, last, 8, [&row](int from, int to, auto after) {
      for (int y = from; y <= to; ++y) {
        row(y);
        after(y);
      }
    });
  }

  /// The same for a pass that carries work from one row to the next: run(from, to, after) does
  /// rows from..to and calls after(y) after each. On one thread it is called once for all rows;
  /// with a pool, for runs of `rows` rows (each run starting afresh) on its threads, and the
  /// rows are reported in order after.
  template <class Run>
  void ForRuns(int first, int last, int rows, Run run) const {
    if (pool_ == nullptr || pool_->Threads() < 2 || last - first < 2 * rows) {
      run(first, last, [this](int y) { AfterRow(y); });
      return;
    }
    std::atomic<int> next{first};
    pool_->Run([&](int) {
      for (int from = next.fetch_add(rows); from <= last; from = next.fetch_add(rows)) {
        run(from, std::min(from + rows - 1, last), [](int) {});
      }
    });
    for (int y = first; y <= last; ++y) AfterRow(y);
  }

 private:
  RowProgress(Progress* progress, Services* services, double aspect, double divisor)
      : progress_(progress), services_(services), aspect_(aspect), divisor_(divisor) {}
  Progress* progress_ = nullptr;
  Services* services_ = nullptr;
  double aspect_ = 0, divisor_ = 0;
  WorkerPool* pool_ = nullptr;
};

}  // namespace nb
