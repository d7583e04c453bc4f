#include "host/file_watcher.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string_view>
#include <thread>

namespace velto {
namespace {

using namespace std::chrono_literals;
using Clock = ChangeThrottle::Clock;

// One step of a throttle's life: a change notification at `ms` after its
// creation ("change"), answered "send", "send_late" or "held", or the late
// timer firing ("flush"), answered "send" or "none".
struct ThrottleStep {
  int ms;
  std::string_view what;
  std::string_view expected;
};

struct ThrottleCase {
  const char* label;
  std::vector<ThrottleStep> steps;
};

std::string_view verdict_name(ChangeThrottle::Verdict v) {
  switch (v) {
    case ChangeThrottle::Verdict::send: return "send";
    case ChangeThrottle::Verdict::send_late: return "send_late";
    case ChangeThrottle::Verdict::held: return "held";
  }
  return "?";
}

class Throttle : public testing::TestWithParam<ThrottleCase> {};

TEST_P(Throttle, SendsTheFirstOfABurstAndOneAtItsEnd) {
  const Clock::time_point created = Clock::now();
  ChangeThrottle throttle(created);
  for (const ThrottleStep& step : GetParam().steps) {
    const Clock::time_point at = created + std::chrono::milliseconds(step.ms);
    if (step.what == "change") {
      EXPECT_EQ(verdict_name(throttle.pass(at)), step.expected) << "change at " << step.ms << " ms";
    } else {
      EXPECT_EQ(throttle.flush(at) ? "send" : "none", step.expected) << "flush at " << step.ms << " ms";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Throttle,
    testing::Values(
        ThrottleCase{"first_change_at_once", {{0, "change", "send"}, {300, "flush", "none"}}},
        // An editor's second write within 100 ms reaches the page at the window's end.
        ThrottleCase{"two_writes_within_100ms", {{5, "change", "send"}, {90, "change", "send_late"}, {305, "flush", "send"}}},
        ThrottleCase{"a_burst_gives_one_late_send",
                     {{0, "change", "send"}, {100, "change", "send_late"}, {200, "change", "held"},
                      {300, "flush", "send"}, {301, "flush", "none"}}},
        // The late send opens a window of its own.
        ThrottleCase{"late_send_starts_a_window",
                     {{0, "change", "send"}, {100, "change", "send_late"}, {300, "flush", "send"},
                      {400, "change", "send_late"}, {599, "flush", "none"}, {600, "flush", "send"}}},
        ThrottleCase{"third_write_after_500ms",
                     {{0, "change", "send"}, {200, "change", "send_late"}, {300, "flush", "send"}, {500, "change", "send_late"},
                      {600, "flush", "send"}}},
        ThrottleCase{"exactly_300ms_passes", {{0, "change", "send"}, {299, "change", "send_late"}, {300, "change", "send"},
                                              {600, "flush", "none"}}},
        // A held-back notification does not move the clock.
        ThrottleCase{"held_do_not_extend", {{0, "change", "send"}, {250, "change", "send_late"}, {310, "change", "send"}}}),
    [](const testing::TestParamInfo<ThrottleCase>& info) { return info.param.label; });

// Collects the watcher's events with the moment each arrived.
struct EventLog {
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<Clock::time_point> times;

  EventSink sink() {
    return [this](const char* event) {
      if (std::string_view(event) != "file-changed") return;
      std::lock_guard lock(mutex);
      times.push_back(Clock::now());
      arrived.notify_all();
    };
  }
  // Waits until `count` events came or `limit` passed; returns how many came.
  size_t wait_for(size_t count, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex);
    arrived.wait_for(lock, limit, [&] { return times.size() >= count; });
    return times.size();
  }
};

void write_in_place(const std::filesystem::path& path, std::string_view text) {
  std::ofstream(path, std::ios::trunc) << text;
}

void write_by_rename(const std::filesystem::path& path, std::string_view text) {
  const std::filesystem::path tmp = path.string() + ".tmp";
  std::ofstream(tmp, std::ios::trunc) << text;
  std::filesystem::rename(tmp, path);
}

struct BurstCase {
  const char* label;
  void (*write)(const std::filesystem::path&, std::string_view);
};

class WatcherBurst : public testing::TestWithParam<BurstCase> {};

// A burst of writes within 100 ms: the page hears of the first at once and of
// the last at the end of the window, so it never stays on a partial file.
TEST_P(WatcherBurst, ReportsTheFirstAndTheLastWrite) {
  const std::filesystem::path dir = testing::TempDir() + "velto_watch_" + GetParam().label;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "tasks.txt";
  write_in_place(file, "[ ] one\n");

  EventLog log;
  Result<std::unique_ptr<FileWatcher>> watcher = FileWatcher::create(log.sink());
  ASSERT_TRUE(watcher.ok()) << watcher.error();
  ASSERT_TRUE((*watcher)->watch(file.string()).ok());

  for (int i = 0; i < 4; ++i) {
    GetParam().write(file, "[ ] write " + std::to_string(i) + "\n");
    std::this_thread::sleep_for(25ms);
  }
  ASSERT_GE(log.wait_for(2, 3000ms), 2u);
  std::this_thread::sleep_for(700ms);  // nothing more follows
  std::lock_guard lock(log.mutex);
  ASSERT_EQ(log.times.size(), 2u);
  EXPECT_GE(log.times[1] - log.times[0], ChangeThrottle::kInterval);
  std::filesystem::remove_all(dir);
}

// A watcher dropped while a late send is due sends nothing afterwards.
TEST(FileWatcher, DroppedWithALateSendDue) {
  const std::filesystem::path dir = testing::TempDir() + "velto_watch_dropped";
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "tasks.txt";
  write_in_place(file, "[ ] one\n");
  EventLog log;
  {
    Result<std::unique_ptr<FileWatcher>> watcher = FileWatcher::create(log.sink());
    ASSERT_TRUE(watcher.ok()) << watcher.error();
    ASSERT_TRUE((*watcher)->watch(file.string()).ok());
    write_in_place(file, "[ ] two\n");
    ASSERT_EQ(log.wait_for(1, 3000ms), 1u);
    write_in_place(file, "[ ] three\n");
    std::this_thread::sleep_for(50ms);
  }
  std::this_thread::sleep_for(500ms);
  std::lock_guard lock(log.mutex);
  EXPECT_EQ(log.times.size(), 1u);
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Writes, WatcherBurst,
                         testing::Values(BurstCase{"in_place", write_in_place}, BurstCase{"by_rename", write_by_rename}),
                         [](const testing::TestParamInfo<BurstCase>& info) { return info.param.label; });

TEST(FileWatcher, RefusesAPathThatDoesNotExist) {
  Result<std::unique_ptr<FileWatcher>> watcher = FileWatcher::create([](const char*) {});
  ASSERT_TRUE(watcher.ok()) << watcher.error();
  Status watching = (*watcher)->watch("/nonexistent/velto/tasks.txt");
  ASSERT_FALSE(watching.ok());
  EXPECT_EQ(watching.error(), "watch: No such file or directory");
}

// Destroying a watcher at once must not hang: its stop request may reach the
// thread before the thread's loop has started.
TEST(FileWatcher, StopsWhenDestroyedAtOnce) {
  for (int i = 0; i < 50; ++i) {
    Result<std::unique_ptr<FileWatcher>> watcher = FileWatcher::create([](const char*) {});
    ASSERT_TRUE(watcher.ok());
  }
}

}  // namespace
}  // namespace velto
