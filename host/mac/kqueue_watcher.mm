// The file watcher on macOS: kqueue on a thread of its own, watching the
// file's vnode (writes, metadata, deletion, renames) and its folder (an
// editor's rename-over save puts a new file at the path). What counts as a
// change is change_kind.h's rule, the throttle is ChangeThrottle, both shared
// with Linux.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "host/change_kind.h"
#include "host/file_watcher.h"
#include "host/mac/kqueue.h"

namespace velto {
namespace {

constexpr uint32_t kFileNotes = NOTE_WRITE | NOTE_EXTEND | NOTE_ATTRIB | NOTE_LINK | NOTE_DELETE | NOTE_RENAME |
                                NOTE_REVOKE;
constexpr uintptr_t kQuitIdent = 1;

std::string reason() { return std::strerror(errno); }

FileIdentity identity_of(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return {};
  return {true, static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

struct kevent change(uintptr_t ident, int16_t filter, uint16_t flags, uint32_t fflags) {
  struct kevent event{};
  event.ident = ident;
  event.filter = filter;
  event.flags = flags;
  event.fflags = fflags;
  return event;
}

class KqueueWatcher final : public WatcherHandle {
 public:
  KqueueWatcher(EventSink emit, std::string path) : emit_(std::move(emit)), path_(std::move(path)) {}

  ~KqueueWatcher() override {
    if (thread_.joinable()) {
      const struct kevent quit = change(kQuitIdent, EVFILT_USER, 0, NOTE_TRIGGER);
      ::kevent(queue_, &quit, 1, nullptr, 0, nullptr);
      thread_.join();
    }
    for (int fd : {file_fd_, dir_fd_, queue_})
      if (fd >= 0) ::close(fd);
  }

  KqueueWatcher(const KqueueWatcher&) = delete;
  KqueueWatcher& operator=(const KqueueWatcher&) = delete;

  Status start() {
    queue_ = ::kqueue();
    if (queue_ < 0) return fail("watcher: " + reason());
    const struct kevent quit = change(kQuitIdent, EVFILT_USER, EV_ADD | EV_CLEAR, 0);
    if (::kevent(queue_, &quit, 1, nullptr, 0, nullptr) != 0) return fail("watcher: " + reason());
    // A path that does not exist is refused, as on Linux.
    if (Status file = watch_file(); !file) return file;
    const std::string folder = std::filesystem::path(path_).parent_path().string();
    dir_fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_EVTONLY | O_CLOEXEC);
    if (dir_fd_ >= 0) {
      const struct kevent dir = change(static_cast<uintptr_t>(dir_fd_), EVFILT_VNODE, EV_ADD | EV_CLEAR, NOTE_WRITE);
      (void)::kevent(queue_, &dir, 1, nullptr, 0, nullptr);  // the file's own events still come without it
    }
    try {
      thread_ = std::thread([this] { run(); });
    } catch (const std::system_error& e) {
      return fail(std::string("watcher: ") + e.what());
    }
    return {};
  }

 private:
  // Opens the file now at the path (again, after a replacement) and watches it.
  Status watch_file() {
    if (file_fd_ >= 0) ::close(file_fd_), file_fd_ = -1;
    file_fd_ = ::open(path_.c_str(), O_EVTONLY | O_CLOEXEC);
    if (file_fd_ < 0) {
      watched_ = {};
      return fail("watch: " + reason());
    }
    struct stat info;
    watched_ = ::fstat(file_fd_, &info) == 0
                   ? FileIdentity{true, static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)}
                   : FileIdentity{};
    const struct kevent file = change(static_cast<uintptr_t>(file_fd_), EVFILT_VNODE, EV_ADD | EV_CLEAR, kFileNotes);
    if (::kevent(queue_, &file, 1, nullptr, 0, nullptr) != 0) return fail("watch: " + reason());
    return {};
  }

  void run() {
    for (;;) {
      struct kevent events[4];
      timespec wait{};
      const timespec* timeout = nullptr;
      if (late_due_) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(throttle_.due() - ChangeThrottle::Clock::now()) +
                          std::chrono::milliseconds(1);
        const auto ms = std::max<int64_t>(left.count(), 1);
        wait.tv_sec = ms / 1000;
        wait.tv_nsec = (ms % 1000) * 1000000;
        timeout = &wait;
      }
      const int count = ::kevent(queue_, nullptr, 0, events, 4, timeout);
      if (count < 0) {
        if (errno == EINTR) continue;
        return;  // the queue is gone: nothing more will come
      }
      if (count == 0) {
        late_due_ = false;
        if (throttle_.flush(ChangeThrottle::Clock::now()) && emit_) emit_("file-changed");
        continue;
      }
      for (int i = 0; i < count; ++i) {
        const struct kevent& e = events[i];
        if (e.flags & EV_ERROR) continue;  // an error of the watcher is dropped
        if (e.filter == EVFILT_USER && e.ident == kQuitIdent) return;
        if (e.filter != EVFILT_VNODE) continue;
        if (file_fd_ >= 0 && e.ident == static_cast<uintptr_t>(file_fd_)) on_file_event(e.fflags);
        else if (dir_fd_ >= 0 && e.ident == static_cast<uintptr_t>(dir_fd_)) on_directory_event();
      }
    }
  }

  void on_file_event(uint32_t notes) {
    const VnodeEvent event{.write = (notes & NOTE_WRITE) != 0,
                           .extend = (notes & NOTE_EXTEND) != 0,
                           .attrib = (notes & NOTE_ATTRIB) != 0,
                           .link = (notes & NOTE_LINK) != 0,
                           .remove = (notes & NOTE_DELETE) != 0,
                           .rename = (notes & NOTE_RENAME) != 0,
                           .revoke = (notes & NOTE_REVOKE) != 0};
    const FileIdentity now = identity_of(path_);
    const ChangeKind kind = classify_vnode_event(event, watched_, now);
    // Our descriptor now names a file that left the path: follow the path.
    if ((event.remove || event.rename || event.revoke) && now != watched_) (void)watch_file();
    report(kind);
  }

  void on_directory_event() {
    const FileIdentity now = identity_of(path_);
    const ChangeKind kind = classify_directory_event(watched_, now);
    if (now != watched_) (void)watch_file();
    report(kind);
  }

  void report(ChangeKind kind) {
    if (!reports_change(kind)) return;
    switch (throttle_.pass(ChangeThrottle::Clock::now())) {
      case ChangeThrottle::Verdict::send:
        if (emit_) emit_("file-changed");
        break;
      case ChangeThrottle::Verdict::send_late:
        late_due_ = true;
        break;
      case ChangeThrottle::Verdict::held:
        break;
    }
  }

  EventSink emit_;
  const std::string path_;
  ChangeThrottle throttle_;
  int queue_ = -1;
  int file_fd_ = -1;  // touched only on the watcher's thread once it runs
  int dir_fd_ = -1;
  FileIdentity watched_;
  bool late_due_ = false;
  std::thread thread_;
};

}  // namespace

Result<std::unique_ptr<WatcherHandle>> open_platform_watcher(EventSink emit, const std::string& path) {
  auto watcher = std::make_unique<KqueueWatcher>(std::move(emit), path);
  if (Status started = watcher->start(); !started) return fail(started.error());
  return std::unique_ptr<WatcherHandle>(std::move(watcher));
}

}  // namespace velto
