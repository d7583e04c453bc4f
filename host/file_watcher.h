// Watches the open task file so that other programs' edits reach the page:
// a GIO file monitor on a thread of its own sends "file-changed", at most one
// per 300 ms, and one more at the end of a window that swallowed changes.
// A change after which the file holds what the page already has (velto's own
// write, or a change it has already read) sends nothing: each would cost the
// page a full re-read for nothing.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/result.h"
#include "host/shell.h"
#include "state/app_state.h"

typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;
typedef struct _GFileMonitor GFileMonitor;

namespace velto {

// Lets the first notification of a burst through and holds back the rest of
// the 300 ms that follow it. When something was held back, one more
// notification is due at the end of that window, so the last write of a
// burst is never missed. A new throttle starts ten seconds in the past, so
// the first change after it is created is always reported.
class ChangeThrottle {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kInterval{300};

  enum class Verdict {
    send,       // send now
    send_late,  // held back: call flush() at due() and send if it says so
    held,       // held back; a late send is already due
  };

  explicit ChangeThrottle(Clock::time_point created = Clock::now())
      : last_sent_(created - std::chrono::seconds(10)) {}

  // A send when `now` is at least kInterval after the last one.
  Verdict pass(Clock::time_point now);

  // The end of the current window: when a held-back change may be sent.
  Clock::time_point due();

  // True when a change is still held back and its window has ended; it then
  // counts as sent at `now`.
  bool flush(Clock::time_point now);

  // The held-back change turned out to be no change: nothing is due, and the
  // next one gets a late send of its own.
  void drop_held();

 private:
  std::mutex mutex_;
  Clock::time_point last_sent_;
  bool pending_ = false;
};

class FileWatcher final : public WatcherHandle {
 public:
  // Starts the watcher's thread and main loop; fails with "watcher: " and the reason.
  static Result<std::unique_ptr<FileWatcher>> create(EventSink emit);
  ~FileWatcher() override;  // stops the loop and joins the thread

  // Watches `path` exactly as given (links and relative parts are not
  // resolved), without recursion, in place of anything watched before. A
  // path that does not exist is refused: "watch: " and the reason. When the
  // path is a symbolic link, its final target is watched as well: the kernel
  // reports a change of the target only in the target's own directory.
  Status watch(const std::string& path);

  FileWatcher(const FileWatcher&) = delete;
  FileWatcher& operator=(const FileWatcher&) = delete;

 private:
  explicit FileWatcher(EventSink emit);
  void run_loop();
  Status add_monitor(const std::string& path);  // on the watcher's thread
  void drop_monitors();                         // on the watcher's thread
  void on_change(int event);  // a GFileMonitorEvent, on the watcher's thread
  void send_late();           // the held-back change's timer, on the watcher's thread
  // The file's text when the page does not have it yet (no text when it
  // cannot be read: news too, the page's own read reports why); nothing
  // when the page has it. On the watcher's thread.
  struct News {
    std::optional<std::string> text;
  };
  std::optional<News> news() const;
  void send(const News& news);  // remembers the text as what the page will read

  EventSink emit_;
  ChangeThrottle throttle_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  std::string path_;                     // touched only on the watcher's thread
  std::vector<GFileMonitor*> monitors_;  // touched only on the watcher's thread
  unsigned late_timer_ = 0;              // GSource id; touched only on the watcher's thread
  std::thread thread_;
};

// The platform's watcher, already watching `path`: the GIO monitor above on
// Linux, a kqueue source on macOS (host/mac/kqueue_watcher.mm). Both throttle
// with ChangeThrottle and fail with "watcher: " or "watch: " and the reason.
Result<std::unique_ptr<WatcherHandle>> open_platform_watcher(EventSink emit, const std::string& path);

// `cmd_start_watcher`: drops the current watcher, then watches `file_path`
// with a new one. Fails with "lock: ", "watcher: " or "watch: " and the
// reason; after a failure no file is watched.
Status cmd_start_watcher(AppState& state, const EventSink& emit, const std::string& file_path);

}  // namespace velto
