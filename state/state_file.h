// The data directory, state.json on disk, and the start-up load.
#pragma once

#include <filesystem>
#include <string>

#include "base/result.h"
#include "state/app_state.h"

namespace velto {

inline constexpr const char* kBundleId = "com.orbwright.velto";

// Where a platform keeps per-user application data.
enum class DataDirRule {
  kXdg,    // $XDG_DATA_HOME/<id>, else ~/.local/share/<id>
  kMacOS,  // ~/Library/Application Support/<id>; XDG_DATA_HOME means nothing there
};
#ifdef __APPLE__
inline constexpr DataDirRule kPlatformDataDirRule = DataDirRule::kMacOS;
#else
inline constexpr DataDirRule kPlatformDataDirRule = DataDirRule::kXdg;
#endif

// The rule itself: `xdg_data_home` is XDG_DATA_HOME when it is an absolute
// path (else empty), `home` the user's home directory.
std::filesystem::path data_dir_for(DataDirRule rule, const std::filesystem::path& xdg_data_home,
                                   const std::filesystem::path& home);

// The data directory under `rule` from the environment: HOME when it is an
// absolute path, else the password database's home. Fails with
// "no app data dir: " + reason.
Result<std::filesystem::path> locate_data_dir(DataDirRule rule = kPlatformDataDirRule);

// locate_data_dir, then creates the directory with its parents. Fails with
// "no app data dir: " or "cannot create data dir: " + reason.
Result<std::filesystem::path> resolve_data_dir(DataDirRule rule = kPlatformDataDirRule);

std::filesystem::path state_file_path(const std::filesystem::path& data_dir);

// Never fails: a missing or unreadable file gives the fresh record; an
// unusable one is moved aside as state.json.bad (replacing an older one) and
// writes "read_state_file: failed to parse state.json: " + reason +
// "; kept as state.json.bad" to standard error.
AppStateData read_state_file(const std::filesystem::path& data_dir);

// Creates the directory, then replaces state.json atomically (a crash
// mid-save leaves the previous file whole). Fails with "mkdir: ", "json: "
// or "write: " + reason.
Status save_state_file(const std::filesystem::path& data_dir, const AppStateData& data);

// Turns the fresh record's "Ctrl+Alt+Shift+N" into "Cmd+Alt+Shift+N" and
// saves at once (a failed save is ignored). Other values, other letter case
// included, stay. Returns whether it changed anything.
bool migrate_shortcut(const std::filesystem::path& data_dir, AppStateData& data);

// The set-up step's state load: read_state_file, then migrate_shortcut.
AppStateData load_state_at_startup(const std::filesystem::path& data_dir);

}  // namespace velto
