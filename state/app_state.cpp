#include "state/app_state.h"

#include <system_error>

namespace velto {

// std::mutex reports a lock it cannot take with std::system_error.
Result<StateLock> AppState::lock_data() {
  try {
    return StateLock(std::unique_lock<std::mutex>(data_mutex_), &data_);
  } catch (const std::system_error& e) {
    return fail(std::string("lock: ") + e.what());
  }
}

Result<WatcherLock> AppState::lock_watcher() {
  try {
    return WatcherLock(std::unique_lock<std::mutex>(watcher_mutex_), &watcher_);
  } catch (const std::system_error& e) {
    return fail(std::string("lock: ") + e.what());
  }
}

}  // namespace velto
