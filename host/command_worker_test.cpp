/*
 * Exercises the worker with real threads: one test records the order, overlap and thread of twenty
 * jobs, the other drops the worker while one job runs and another waits. Promises and futures fix
 * the order of steps between threads, and plain variables written by jobs are read after the
 * worker's destructor has joined.
 */
#include "host/command_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <vector>

namespace velto {
namespace {

using namespace std::chrono_literals;

TEST(CommandWorker, RunsJobsOneAtATimeInOrderOffTheCallingThread) {
  std::vector<int> order;  // touched only by the jobs: one at a time, so no lock
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  std::atomic<bool> on_caller{false};
  std::promise<void> done;
  const auto caller = std::this_thread::get_id();
  {
    CommandWorker worker;
    for (int i = 0; i < 20; ++i) {
      worker.post([&, i] {
        // fetch_add returns the count before adding, so anything but 0 means another job was in
        // progress. The sleep below makes an overlap easier to catch.
        if (running.fetch_add(1) != 0) overlapped = true;
        if (std::this_thread::get_id() == caller) on_caller = true;
        std::this_thread::sleep_for(1ms);
        order.push_back(i);
        running.fetch_sub(1);
        if (i == 19) done.set_value();
      });
    }
    // Waiting for the last job is needed, since leaving the block would drop those not yet
    // started.
    ASSERT_EQ(done.get_future().wait_for(5s), std::future_status::ready);
  }
  std::vector<int> expected(20);
  for (int i = 0; i < 20; ++i) expected[i] = i;
  EXPECT_EQ(order, expected);
  EXPECT_FALSE(overlapped);
  EXPECT_FALSE(on_caller);
}

// Jobs not started when the worker goes are released on the thread that
// drops the worker, where the answers they hold may be released.
TEST(CommandWorker, DroppedWithJobsWaitingFinishesTheRunningOneAndReleasesTheRest) {
  std::promise<void> started;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  bool finished = false;
  auto held = std::make_shared<int>(7);
  std::weak_ptr<int> watch = held;
  std::thread::id released_on;
  struct Probe {
    std::shared_ptr<int> value;
    std::thread::id* released_on;
    ~Probe() {
      if (value) *released_on = std::this_thread::get_id();
    }
  };
  {
    CommandWorker worker;
    worker.post([&] {
      started.set_value();
      released.wait();
      finished = true;
    });
    // Otherwise the worker could be dropped before this job began, and it would be discarded
    // instead of finished.
    started.get_future().wait();
    auto probe = std::make_shared<Probe>(Probe{std::move(held), &released_on});
    worker.post([probe] { FAIL() << "a job posted behind a running one ran after the worker was dropped"; });
    // Leaves the queued job as the sole owner, so releasing that job is what makes `watch` expire.
    probe.reset();
    // The destructor blocks until the running job ends, so another thread has to let it go. The
    // delay gives the destructor time to mark the worker as stopping first.
    std::thread let_go([&] {
      std::this_thread::sleep_for(50ms);
      release.set_value();
    });
    let_go.detach();
  }
  EXPECT_TRUE(finished);
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(released_on, std::this_thread::get_id());
}

}  // namespace
}  // namespace velto
