// The commands that read and change the settings and recent files.
#pragma once

#include <string>

#include "base/result.h"
#include "state/app_state.h"

namespace velto {

Result<AppStateData> cmd_get_state(AppState& app);

// The longest text setting (shortcut text, font size name and the like), in
// bytes after UTF-8 repair. Far past any real value, far below what would
// make the next start refuse the state file.
inline constexpr size_t kMaxSettingText = 256;

// "bad text" when `text` is longer than kMaxSettingText.
Status check_setting_text(const std::string& text);

// Parses `value` by the rule of `key` and stores it, then saves (a failed
// save is ignored). Bad values: "bad theme", "bad bool", "bad u8",
// "bad index", "bad f64", "bad u32", "bad text"; other keys: "unknown setting: " + key.
Result<AppStateData> cmd_update_setting(AppState& app, const std::string& key, const std::string& value);

// Moves `file_path` to the front of `recent_files` (byte-exact dedupe, at
// most 10 kept), then saves (a failed save is ignored).
Result<AppStateData> cmd_push_recent_file(AppState& app, const std::string& file_path);

// For the shortcut command: stores `text` as `shortcut_next_task` and saves
// while holding the lock. Unlike the commands above it passes a failed save
// on ("mkdir: ", "json: ", "write: "); the new text stays in memory anyway.
// A text too long to keep fails with "bad text" and changes nothing.
Status store_shortcut_next_task(AppState& app, const std::string& text);

}  // namespace velto
