#include "host/mac/app_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "host/app_config.h"
#include "host/command_line.h"
#include "state/state_file.h"

namespace velto {
namespace {

NSString* const kActionNotification = @"com.orbwright.velto.action";
NSString* const kActionKey = @"action";
NSString* const kPathKey = @"path";

// The lock's descriptor; -1 when the lock could not be taken or tried.
int take_lock() {
  Result<std::filesystem::path> data_dir = resolve_data_dir();
  if (!data_dir) return -1;  // the set-up step reports it
  const std::string lock = (*data_dir / "velto.lock").string();
  return ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

bool is_banner_action(std::string_view action) {
  for (std::string_view known : kBannerActions)
    if (known == action) return true;
  return false;
}

}  // namespace

bool claim_banner_instance() {
  const int fd = take_lock();
  if (fd < 0) return true;
  // Held by the open descriptor for as long as the process lives.
  return !(::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK);
}

void serve_banner_actions(NSPanel* panel, EventSink emit, OpenFileSink open_file) {
  __weak NSPanel* weak_panel = panel;
  [NSDistributedNotificationCenter.defaultCenter
      addObserverForName:kActionNotification
                  object:nil
                   queue:NSOperationQueue.mainQueue
              usingBlock:^(NSNotification* note) {
                id value = note.userInfo[kActionKey];
                if (![value isKindOfClass:[NSString class]]) return;
                const std::string action = static_cast<NSString*>(value).UTF8String ?: "";
                // Only the four actions; anything else another process posts is ignored.
                if (action == "next-task") emit("shortcut-next-task");
                else if (action == "show") emit("app-show");
                else if (action == "hide") emit("app-hide");
                else if (action == "quit") [weak_panel close];
                else if (action == "open") {
                  // Checked again: any process of the session may post this, with any path.
                  id path = note.userInfo[kPathKey];
                  if (![path isKindOfClass:[NSString class]]) return;
                  const char* bytes = static_cast<NSString*>(path).fileSystemRepresentation;
                  Result<std::string> checked = check_task_file(bytes ? bytes : "", "/");
                  if (!checked) {
                    std::fprintf(stderr, "velto: %s\n", checked.error().c_str());
                    return;
                  }
                  emit("app-show");
                  open_file(*checked);
                }
              }];
}

int send_banner_action(std::string_view action) {
  if (!is_banner_action(action)) return 1;
  const int fd = take_lock();
  const bool running = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  if (fd >= 0) ::close(fd);
  if (!running) {
    std::fprintf(stderr, "velto: no banner is running; start it with: open -a Velto\n");
    return 1;
  }
  NSString* name = [[NSString alloc] initWithBytes:action.data() length:action.size() encoding:NSUTF8StringEncoding];
  [NSDistributedNotificationCenter.defaultCenter postNotificationName:kActionNotification
                                                               object:nil
                                                             userInfo:@{kActionKey : name}
                                                   deliverImmediately:YES];
  return 0;
}

int send_banner_file(const std::string& path) {
  NSString* name = [[NSString alloc] initWithBytes:path.data() length:path.size() encoding:NSUTF8StringEncoding];
  if (!name) {
    std::fprintf(stderr, "velto: cannot hand %s to the running banner: the path is not UTF-8\n", path.c_str());
    return 1;
  }
  [NSDistributedNotificationCenter.defaultCenter postNotificationName:kActionNotification
                                                               object:nil
                                                             userInfo:@{kActionKey : @"open", kPathKey : name}
                                                   deliverImmediately:YES];
  return 0;
}

}  // namespace velto
