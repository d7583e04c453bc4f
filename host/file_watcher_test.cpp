#include "host/file_watcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string_view>
#include <thread>

#include "editing/line_edits.h"
#include "editing/reading.h"

namespace velto {
namespace {

using namespace std::chrono_literals;
using Clock = ChangeThrottle::Clock;

// One step of a throttle's life: a change notification at `ms` after its
// creation ("change"), answered "send", "send_late" or "held"; the late
// timer firing ("flush"), answered "send" or "none"; or a held-back change
// found to be no change ("drop", answered "none").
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
    } else if (step.what == "drop") {
      throttle.drop_held();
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
        ThrottleCase{"held_do_not_extend", {{0, "change", "send"}, {250, "change", "send_late"}, {310, "change", "send"}}},
        // Once the held-back change is known to be none, the next real one
        // in the same window is owed a late send of its own.
        ThrottleCase{"dropped_late_send_leaves_room",
                     {{0, "change", "send"}, {100, "change", "send_late"}, {150, "drop", "none"},
                      {200, "change", "send_late"}, {300, "flush", "send"}}}),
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

// A fresh folder holding "tasks.txt", watched; removed afterwards. No
// watcher when the watch failed.
struct WatchedFile {
  std::filesystem::path dir;
  std::filesystem::path file;
  std::unique_ptr<FileWatcher> watcher;

  WatchedFile(const std::string& name, EventLog& log) : dir(testing::TempDir() + name), file(dir / "tasks.txt") {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    write_in_place(file, "[ ] one\n");
    Result<std::unique_ptr<FileWatcher>> created = FileWatcher::create(log.sink());
    if (created && (*created)->watch(file.string())) watcher = std::move(*created);
  }
  ~WatchedFile() {
    watcher.reset();
    std::filesystem::remove_all(dir);
  }
};

struct BurstCase {
  const char* label;
  void (*write)(const std::filesystem::path&, std::string_view);
};

class WatcherBurst : public testing::TestWithParam<BurstCase> {};

// A burst of writes within 100 ms: the page hears of the first at once and,
// at the end of the window, of the last, so it never stays on a partial
// file. (When the watcher first looks only after the last write, that one
// event already carries it.)
TEST_P(WatcherBurst, ReportsTheFirstAndTheLastWrite) {
  EventLog log;
  WatchedFile watched(std::string("velto_watch_") + GetParam().label, log);
  ASSERT_TRUE(watched.watcher);
  const std::filesystem::path& file = watched.file;

  for (int i = 0; i < 4; ++i) {
    GetParam().write(file, "[ ] write " + std::to_string(i) + "\n");
    std::this_thread::sleep_for(25ms);
  }
  const Clock::time_point last_write = Clock::now() - 25ms;
  ASSERT_GE(log.wait_for(1, 3000ms), 1u);
  std::this_thread::sleep_for(1000ms);  // the late send, if one is due, and nothing more
  std::lock_guard lock(log.mutex);
  ASSERT_LE(log.times.size(), 2u);
  EXPECT_GE(log.times.back(), last_write) << "no event after the last write";
  if (log.times.size() == 2) EXPECT_GE(log.times[1] - log.times[0], ChangeThrottle::kInterval);
}

// A watcher dropped while a late send is due sends nothing afterwards.
TEST(FileWatcher, DroppedWithALateSendDue) {
  EventLog log;
  WatchedFile watched("velto_watch_dropped", log);
  ASSERT_TRUE(watched.watcher);
  write_in_place(watched.file, "[ ] two\n");
  ASSERT_EQ(log.wait_for(1, 3000ms), 1u);
  write_in_place(watched.file, "[ ] three\n");
  std::this_thread::sleep_for(50ms);
  watched.watcher.reset();
  std::this_thread::sleep_for(500ms);
  std::lock_guard lock(log.mutex);
  EXPECT_EQ(log.times.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Writes, WatcherBurst,
                         testing::Values(BurstCase{"in_place", write_in_place}, BurstCase{"by_rename", write_by_rename}),
                         [](const testing::TestParamInfo<BurstCase>& info) { return info.param.label; });

// Each "file-changed" costs the page a full re-read: only a file that says
// something the page has not read yet is worth one. Real changes always are.
TEST(FileWatcher, OurOwnWritesSendNothingAndTheNextOutsideChangeShows) {
  EventLog log;
  WatchedFile watched("velto_watch_own", log);
  ASSERT_TRUE(watched.watcher);
  const std::string path = watched.file.string();
  ASSERT_TRUE(cmd_toggle_task(watched.dir, path, 0).ok());
  ASSERT_TRUE(cmd_append_task(watched.dir, path, "[ ] two", 0).ok());
  ASSERT_TRUE(cmd_create_file(path).ok());
  std::this_thread::sleep_for(700ms);
  EXPECT_EQ(log.wait_for(1, 0ms), 0u) << "our own writes were reported";

  write_by_rename(watched.file, "[ ] from an editor\n");
  ASSERT_EQ(log.wait_for(1, 3000ms), 1u) << "an editor's save after ours was not reported";
  // Within the window, our write again, then the other program's: the
  // page must end up hearing of the other program's.
  ASSERT_TRUE(cmd_toggle_task(watched.dir, path, 0).ok());
  write_in_place(watched.file, "[ ] and again\n");
  ASSERT_EQ(log.wait_for(2, 3000ms), 2u) << "a change right after our write was lost";
}

TEST(FileWatcher, ATrailingNotificationForAFileAsItWasReportedSendsNothing) {
  EventLog log;
  WatchedFile watched("velto_watch_trailing", log);
  ASSERT_TRUE(watched.watcher);
  // One append, as a shell's >> makes it: its notifications (content, then
  // "done") come within the window, and the file is read once.
  std::ofstream(watched.file, std::ios::app) << "[ ] appended\n";
  ASSERT_EQ(log.wait_for(1, 3000ms), 1u);
  // Changed and changed back within the window: the page already has it.
  write_in_place(watched.file, "[ ] a moment\n");
  std::this_thread::sleep_for(20ms);
  write_in_place(watched.file, "[ ] one\n[ ] appended\n");
  std::this_thread::sleep_for(700ms);
  EXPECT_EQ(log.wait_for(2, 0ms), 1u) << "an unchanged file was reported again";
  // The page read the file since (a command replied with it): a touch of
  // its metadata says nothing new either.
  ASSERT_TRUE(cmd_parse_tasks(watched.file.string()).ok());
  ASSERT_EQ(::chmod(watched.file.c_str(), 0600), 0);
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(log.wait_for(2, 0ms), 1u);
}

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
