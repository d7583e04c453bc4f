// The one persisted record of the application (settings, recent files, task
// cursor) and the process-wide object that guards it.
//
// Lock rule: the record changes only by whole-record commits. A holder of the
// state lock reads the record, builds the next record on a copy, and hands it
// to `StateLock::commit`, which cannot fail. A holder that throws before its
// commit leaves the record exactly as it found it, so there is nothing to
// poison: the lock stays usable and later commands carry on. We chose this
// over marking the lock unusable because one failed command (an allocation
// failure, say) would otherwise disable every setting until the next start.
// "lock: " + reason is still what a caller gets when the mutex itself cannot
// be taken.
//
// The watcher slot needs no such care: replacing or dropping a watcher is a
// pointer move and a destructor, neither of which can throw half-way.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/result.h"

namespace velto {

// Keys of state.json and of the command replies are these field names, in
// this order.
struct AppStateData {
  uint64_t current_section = 0;
  uint64_t current_task = 0;
  std::string theme = "system";
  bool auto_hide = true;
  uint64_t monitor_index = 0;
  bool expanded = false;
  bool pinned = false;
  uint8_t opacity = 70;
  bool show_counter = true;
  double autohide_delay = 0.5;
  double autoscroll_value = 0.5;
  std::string autoscroll_unit = "s";
  std::string banner_position = "top-center";
  uint32_t banner_width_pct = 35;
  std::string font_size = "md";
  // The fresh record's value; the start-up migration rewrites it.
  std::string shortcut_next_task = "Ctrl+Alt+Shift+N";
  std::string edit_task_mode = "preserve";
  std::vector<std::string> recent_files;  // most recent first, at most 10

  bool operator==(const AppStateData&) const = default;
};

// The running file watcher, owned by the watcher slot. The host's watcher
// derives from this; destroying it stops its notifications.
struct WatcherHandle {
  virtual ~WatcherHandle() = default;
};

// Holds the state lock for as long as it lives.
class StateLock {
 public:
  const AppStateData& data() const { return *data_; }
  // Replaces the whole record. Build `next` from a copy of data() first, so
  // that a failure while building it changes nothing.
  void commit(AppStateData&& next) noexcept { *data_ = std::move(next); }

 private:
  friend class AppState;
  StateLock(std::unique_lock<std::mutex> lock, AppStateData* data) : lock_(std::move(lock)), data_(data) {}
  std::unique_lock<std::mutex> lock_;
  AppStateData* data_;
};

// Holds the watcher lock for as long as it lives; `slot()` is empty or holds
// the one active watcher.
class WatcherLock {
 public:
  std::unique_ptr<WatcherHandle>& slot() { return *slot_; }

 private:
  friend class AppState;
  WatcherLock(std::unique_lock<std::mutex> lock, std::unique_ptr<WatcherHandle>* slot)
      : lock_(std::move(lock)), slot_(slot) {}
  std::unique_lock<std::mutex> lock_;
  std::unique_ptr<WatcherHandle>* slot_;
};

// Created once by the set-up step and alive until the process ends. The two
// locks are never held together.
class AppState {
 public:
  AppState(std::filesystem::path data_dir, AppStateData data)
      : data_dir(std::move(data_dir)), data_(std::move(data)) {}
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  // Fixed after start-up: holds state.json and the default task file.
  const std::filesystem::path data_dir;

  // Fail with "lock: " + reason when the lock cannot be taken.
  Result<StateLock> lock_data();
  Result<WatcherLock> lock_watcher();

 private:
  std::mutex data_mutex_;
  AppStateData data_;
  std::mutex watcher_mutex_;
  std::unique_ptr<WatcherHandle> watcher_;
};

}  // namespace velto
