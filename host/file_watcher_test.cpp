#include "host/file_watcher.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

using namespace std::chrono_literals;
using Clock = ChangeThrottle::Clock;

// Offsets (ms after the throttle's creation) of successive notifications and
// whether each one is let through.
struct ThrottleCase {
  const char* label;
  std::vector<std::pair<int, bool>> notifications;
};

class Throttle : public testing::TestWithParam<ThrottleCase> {};

TEST_P(Throttle, LetsTheFirstOfEachBurstThrough) {
  const Clock::time_point created = Clock::now();
  ChangeThrottle throttle(created);
  for (const auto& [offset_ms, expected] : GetParam().notifications) {
    EXPECT_EQ(throttle.pass(created + std::chrono::milliseconds(offset_ms)), expected) << "at " << offset_ms << " ms";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Throttle,
    testing::Values(ThrottleCase{"first_change_at_once", {{0, true}}},
                    ThrottleCase{"two_writes_within_100ms", {{5, true}, {90, false}}},
                    ThrottleCase{"third_write_after_500ms", {{0, true}, {200, false}, {500, true}}},
                    ThrottleCase{"exactly_300ms_passes", {{0, true}, {299, false}, {300, true}}},
                    // A swallowed notification does not move the clock.
                    ThrottleCase{"dropped_do_not_extend", {{0, true}, {250, false}, {310, true}, {500, false}}}),
    [](const testing::TestParamInfo<ThrottleCase>& info) { return info.param.label; });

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
