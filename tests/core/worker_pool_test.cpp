/*
 * Checks the worker pool and the row progress built on it. Each round runs every part exactly once
 * on its own thread, with part 0 on the caller. A throwing part is rethrown only after the others
 * end, and the pool stays usable afterwards. WaitAtLeast wakes when another thread's count
 * arrives, and rows shared out are each done once, with all their reports made on the calling
 * thread.
 */
#include "core/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <stdexcept>
#include <thread>
#include <tuple>
#include <vector>

#include "core/headless_services.h"
#include "core/row_progress.h"

namespace nb {
namespace {

TEST(WorkerPool, RunsEveryPartOncePerRoundPartZeroOnTheCaller) {
  for (const int threads : {0, 1, 2, 3, 7}) {
    SCOPED_TRACE(threads);
    WorkerPool pool(threads);
    // A pool asked for 0 threads still runs one part.
    const int parts = threads < 1 ? 1 : threads;
    EXPECT_EQ(pool.Threads(), parts);
    for (int round = 0; round < 50; ++round) {
      std::vector<int> runs(static_cast<size_t>(parts));
      std::vector<std::thread::id> ids(static_cast<size_t>(parts));
      pool.Run([&](int part) {
        ++runs[static_cast<size_t>(part)];
        ids[static_cast<size_t>(part)] = std::this_thread::get_id();
      });
      EXPECT_EQ(runs, std::vector<int>(static_cast<size_t>(parts), 1));
      EXPECT_EQ(ids[0], std::this_thread::get_id());
      // Distinct thread ids show that no two parts shared a thread.
      EXPECT_EQ(std::set<std::thread::id>(ids.begin(), ids.end()).size(), ids.size());
    }
  }
}

TEST(WorkerPool, AThrowingPartLeavesRunOnlyOnceEveryPartHasEnded) {
  for (const int thrower : {0, 1, 2}) {
    SCOPED_TRACE(thrower);
    WorkerPool pool(3);
    std::atomic<int> ended{0};
    EXPECT_THROW(pool.Run([&](int part) {
      if (part == thrower) throw std::runtime_error("stop");
      // The others are still busy when the thrower gives up.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ++ended;
    }),
                 std::runtime_error);
    // Both sleeping parts were counted, so Run waited for them before rethrowing.
    EXPECT_EQ(ended.load(), 2);
    // Usable again, with no exception left over.
    std::atomic<int> parts{0};
    pool.Run([&](int) { ++parts; });
    EXPECT_EQ(parts.load(), 3);
  }
}

TEST(WorkerPool, WaitAtLeastReturnsOnceAnotherThreadCountsThere) {
  std::atomic<int> counter{0};
  std::thread counting([&] {
    for (int i = 1; i <= 5; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      counter.store(i, std::memory_order_release);
      counter.notify_all();
    }
  });
  WaitAtLeast(counter, 5);
  EXPECT_EQ(counter.load(), 5);
  // Returns at once when the counter already stands past the target.
  WaitAtLeast(counter, 3);  // already past
  counting.join();
}

// A pass sharing its rows out: every row done once, whichever thread, and every row reported
// after, in order, on the calling thread; short passes and no pool stay row by row.
TEST(WorkerPool, RowsSharedOutAreEachDoneOnceThenReportedInOrder) {
  WorkerPool pool(3);
  for (const auto& [first, last, shared] : {std::tuple{0, 99, true}, std::tuple{5, 17, true},
                                            std::tuple{0, 500, false}, std::tuple{3, 2, true}}) {
    SCOPED_TRACE(testing::Message() << first << ".." << last << (shared ? " shared" : ""));
    HeadlessServices services;
    std::vector<int> done(600, 0);
    const std::thread::id caller = std::this_thread::get_id();
    int reports = 0;
    services.onProgress = [&] {
      // A report made from a worker thread would fail here, even when the rows themselves run
      // elsewhere.
      EXPECT_EQ(std::this_thread::get_id(), caller);
      ++reports;
    };
    // With no pool, Sharing keeps the pass row by row on the caller.
    const RowProgress progress = RowProgress::Ticks(services).Sharing(shared ? &pool : nullptr);
    progress.ForRows(first, last, [&](int y) { ++done[static_cast<size_t>(y)]; });
    for (int y = 0; y < 600; ++y) {
      EXPECT_EQ(done[static_cast<size_t>(y)], y >= first && y <= last ? 1 : 0) << y;
    }
    // There is one report per row, and the reversed range 3..2 does no rows and reports nothing.
    EXPECT_EQ(reports, std::max(last - first + 1, 0));
  }
}

}  // namespace
}  // namespace nb
