// The commands that read and change the settings and recent files.
#pragma once

#include <string>

#include "base/result.h"
#include "state/app_state.h"

namespace velto {

Result<AppStateData> cmd_get_state(AppState& app);

// Parses `value` by the rule of `key` and stores it, then saves (a failed
// save is ignored). Bad values: "bad theme", "bad bool", "bad u8",
// "bad index", "bad f64", "bad u32"; other keys: "unknown setting: " + key.
Result<AppStateData> cmd_update_setting(AppState& app, const std::string& key, const std::string& value);

// Moves `file_path` to the front of `recent_files` (byte-exact dedupe, at
// most 10 kept), then saves (a failed save is ignored).
Result<AppStateData> cmd_push_recent_file(AppState& app, const std::string& file_path);

// For the shortcut command: stores `text` as `shortcut_next_task` and saves
// while holding the lock. Unlike the commands above it passes a failed save
// on ("mkdir: ", "json: ", "write: "); the new text stays in memory anyway.
Status store_shortcut_next_task(AppState& app, const std::string& text);

}  // namespace velto
