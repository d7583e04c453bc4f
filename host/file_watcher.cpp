#include "host/file_watcher.h"

#include <sys/stat.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <future>
#include <system_error>

#include <gio/gio.h>

#include "base/file_io.h"
#include "editing/task_file.h"

namespace fs = std::filesystem;

namespace velto {

ChangeThrottle::Verdict ChangeThrottle::pass(Clock::time_point now) {
  std::lock_guard lock(mutex_);
  if (now - last_sent_ >= kInterval) {
    last_sent_ = now;
    pending_ = false;
    return Verdict::send;
  }
  if (pending_) return Verdict::held;
  pending_ = true;
  return Verdict::send_late;
}

ChangeThrottle::Clock::time_point ChangeThrottle::due() {
  std::lock_guard lock(mutex_);
  return last_sent_ + kInterval;
}

bool ChangeThrottle::flush(Clock::time_point now) {
  std::lock_guard lock(mutex_);
  if (!pending_ || now - last_sent_ < kInterval) return false;
  last_sent_ = now;
  pending_ = false;
  return true;
}

void ChangeThrottle::drop_held() {
  std::lock_guard lock(mutex_);
  pending_ = false;
}

namespace {

// Only modifications count. Editors that save by writing a temporary file and
// renaming it over ours show up as RENAMED (with WATCH_MOVES, the rename's
// target is our file), or as MOVED_IN when the temporary file lived in another
// directory. A file that is deleted and written anew reports CHANGED after
// its CREATED, so that save style is covered too. Removal, creation alone and
// unmounting tell the page nothing it could re-read.
bool is_modification(GFileMonitorEvent event) {
  switch (event) {
    case G_FILE_MONITOR_EVENT_CHANGED:
    case G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT:
    case G_FILE_MONITOR_EVENT_ATTRIBUTE_CHANGED:
    case G_FILE_MONITOR_EVENT_RENAMED:
    case G_FILE_MONITOR_EVENT_MOVED_IN:
      return true;
    default:
      return false;
  }
}

// Runs `fn` on the watcher's thread (inside its loop) and returns its result.
template <class Fn>
auto run_on_context(GMainContext* context, Fn fn) {
  using R = decltype(fn());
  struct Call {
    Fn fn;
    std::promise<R> done;
  };
  Call call{std::move(fn), {}};
  std::future<R> result = call.done.get_future();
  g_main_context_invoke(
      context,
      [](gpointer data) -> gboolean {
        auto* c = static_cast<Call*>(data);
        c->done.set_value(c->fn());
        return G_SOURCE_REMOVE;
      },
      &call);
  return result.get();
}

}  // namespace

FileWatcher::FileWatcher(EventSink emit)
    : emit_(std::move(emit)),
      context_(g_main_context_new()),
      loop_(g_main_loop_new(context_, FALSE)) {}

Result<std::unique_ptr<FileWatcher>> FileWatcher::create(EventSink emit) {
  std::unique_ptr<FileWatcher> watcher(new FileWatcher(std::move(emit)));
  try {
    watcher->thread_ = std::thread([w = watcher.get()] { w->run_loop(); });
  } catch (const std::system_error& e) {
    return fail(std::string("watcher: ") + e.what());
  }
  return watcher;
}

void FileWatcher::run_loop() {
  // The monitor delivers its signals to the thread-default context of the
  // thread that creates it, so it is created (in watch()) on this thread.
  g_main_context_push_thread_default(context_);
  g_main_loop_run(loop_);
  drop_monitors();
  // A late send still due would outlive its watcher.
  if (late_timer_ != 0) {
    if (GSource* timer = g_main_context_find_source_by_id(context_, late_timer_)) g_source_destroy(timer);
    late_timer_ = 0;
  }
  // Let the cancelled monitor's pending sources finish before the context goes.
  while (g_main_context_iteration(context_, FALSE)) {
  }
  g_main_context_pop_thread_default(context_);
}

FileWatcher::~FileWatcher() {
  if (thread_.joinable()) {
    // Quitting from inside the loop: a quit sent before the loop starts running would be lost.
    run_on_context(context_, [this] {
      g_main_loop_quit(loop_);
      return true;
    });
    thread_.join();
  }
  g_main_loop_unref(loop_);
  g_main_context_unref(context_);
}

Status FileWatcher::watch(const std::string& path) {
  // GIO would happily watch a path that does not exist yet; a watch on a
  // file the page cannot open is a mistake worth reporting.
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return fail(std::string("watch: ") + std::strerror(errno));
  std::error_code error;
  const bool is_link = fs::is_symlink(path, error);
  const fs::path target = is_link ? fs::canonical(path, error) : fs::path();

  return run_on_context(context_, [&]() -> Status {
    drop_monitors();
    path_ = path;
    if (Status added = add_monitor(path); !added) return added;
    // A link whose target vanished meanwhile still has its own name watched.
    if (is_link && !error) (void)add_monitor(target.string());
    return Status::success();
  });
}

Status FileWatcher::add_monitor(const std::string& path) {
  GFile* file = g_file_new_for_path(path.c_str());
  GError* error = nullptr;
  GFileMonitor* monitor = g_file_monitor_file(file, G_FILE_MONITOR_WATCH_MOVES, nullptr, &error);
  g_object_unref(file);
  if (!monitor) {
    Status status = fail(std::string("watch: ") + error->message);
    g_error_free(error);
    return status;
  }
  g_signal_connect(monitor, "changed",
                   G_CALLBACK(+[](GFileMonitor*, GFile*, GFile*, GFileMonitorEvent event, gpointer self) {
                     static_cast<FileWatcher*>(self)->on_change(event);
                   }),
                   this);
  monitors_.push_back(monitor);
  return Status::success();
}

void FileWatcher::drop_monitors() {
  for (GFileMonitor* monitor : monitors_) {
    g_file_monitor_cancel(monitor);
    g_object_unref(monitor);
  }
  monitors_.clear();
}

std::optional<FileWatcher::News> FileWatcher::news() const {
  Result<std::string> text = read_whole_file(path_);
  if (!text) return News{};
  if (is_remembered_task_text(path_, *text)) return std::nullopt;
  return News{std::move(*text)};
}

void FileWatcher::send(const News& news) {
  // The page re-reads on this event and gets at least this text, so a
  // later notification that finds it still there is not news.
  if (news.text) remember_task_text(path_, *news.text);
  else forget_task_text(path_);
  if (emit_) emit_("file-changed");
}

void FileWatcher::on_change(int event) {
  if (!is_modification(static_cast<GFileMonitorEvent>(event))) return;
  // Our own writes land here too (and an editor's save sends several
  // notifications): only a file that now says something new costs a send.
  // Checked before the throttle, so a dropped one does not hold back the
  // next real change.
  std::optional<News> text = news();
  if (!text) return;
  const auto now = ChangeThrottle::Clock::now();
  switch (throttle_.pass(now)) {
    case ChangeThrottle::Verdict::send:
      send(*text);
      break;
    case ChangeThrottle::Verdict::send_late: {
      // Rounded up, so the timer never fires inside the window.
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(throttle_.due() - now) + std::chrono::milliseconds(1);
      GSource* timer = g_timeout_source_new(static_cast<guint>(std::max<int64_t>(wait.count(), 1)));
      g_source_set_callback(
          timer,
          [](gpointer self) -> gboolean {
            static_cast<FileWatcher*>(self)->send_late();
            return G_SOURCE_REMOVE;
          },
          this, nullptr);
      late_timer_ = g_source_attach(timer, context_);
      g_source_unref(timer);
      break;
    }
    case ChangeThrottle::Verdict::held:
      break;
  }
}

void FileWatcher::send_late() {
  late_timer_ = 0;
  // Swallowed changes are sent unless the file, by now, holds what the page
  // has already: the write that was sent at the window's start was the last.
  std::optional<News> text = news();
  if (!text) return throttle_.drop_held();
  if (throttle_.flush(ChangeThrottle::Clock::now())) send(*text);
}

#ifndef __APPLE__
Result<std::unique_ptr<WatcherHandle>> open_platform_watcher(EventSink emit, const std::string& path) {
  Result<std::unique_ptr<FileWatcher>> watcher = FileWatcher::create(std::move(emit));
  if (!watcher) return fail(watcher.error());
  if (Status watching = (*watcher)->watch(path); !watching) return fail(watching.error());
  return std::unique_ptr<WatcherHandle>(std::move(*watcher));
}
#endif

Status cmd_start_watcher(AppState& state, const EventSink& emit, const std::string& file_path) {
  // Drop the old watcher first (its thread ends here), so two never report at once.
  {
    Result<WatcherLock> slot = state.lock_watcher();
    if (!slot) return fail(slot.error());
    slot->slot().reset();
  }
  Result<std::unique_ptr<WatcherHandle>> watcher = open_platform_watcher(emit, file_path);
  if (!watcher) return fail(watcher.error());

  Result<WatcherLock> slot = state.lock_watcher();
  if (!slot) return fail(slot.error());
  slot->slot() = std::move(*watcher);
  return Status::success();
}

}  // namespace velto
