#include "state/state_file.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#include "base/file_io.h"
#include "state/state_json.h"

namespace velto {
namespace fs = std::filesystem;
namespace {

// An environment variable that holds an absolute path, else empty.
fs::path absolute_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return {};
  return fs::path(value);
}

// HOME when it is an absolute path, else the password database's entry.
Result<fs::path> home_dir() {
  if (fs::path home = absolute_env("HOME"); !home.empty()) return home;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  int err = ::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found);
  if (found == nullptr || pw.pw_dir == nullptr || pw.pw_dir[0] != '/') {
    return fail(err != 0 ? std::error_code(err, std::generic_category()).message()
                         : std::string("HOME is not set and the user has no home directory"));
  }
  return fs::path(pw.pw_dir);
}

// Creates `dir` and its missing parents. Directories made here get 0700, as
// the XDG base directory rules ask: the state file names the user's files.
Status make_private_dirs(const fs::path& dir) {
  std::vector<fs::path> missing;
  std::error_code ec;
  for (fs::path p = dir; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST)
      return fail(std::error_code(errno, std::generic_category()).message());
  }
  if (!fs::is_directory(dir, ec)) return fail(ec ? ec.message() : std::string("Not a directory"));
  return {};
}

}  // namespace

fs::path data_dir_for(DataDirRule rule, const fs::path& xdg_data_home, const fs::path& home) {
  if (rule == DataDirRule::kMacOS) return home / "Library" / "Application Support" / kBundleId;
  return (xdg_data_home.empty() ? home / ".local" / "share" : xdg_data_home) / kBundleId;
}

Result<fs::path> locate_data_dir(DataDirRule rule) {
  const fs::path xdg = rule == DataDirRule::kXdg ? absolute_env("XDG_DATA_HOME") : fs::path();
  fs::path home;
  if (xdg.empty()) {
    auto found = home_dir();
    if (!found) return fail("no app data dir: " + found.error());
    home = *found;
  }
  return data_dir_for(rule, xdg, home);
}

Result<fs::path> resolve_data_dir(DataDirRule rule) {
  auto dir = locate_data_dir(rule);
  if (!dir) return dir;
  if (Status made = make_private_dirs(*dir); !made) return fail("cannot create data dir: " + made.error());
  return dir;
}

fs::path state_file_path(const fs::path& data_dir) { return data_dir / "state.json"; }

AppStateData read_state_file(const fs::path& data_dir) {
  const fs::path path = state_file_path(data_dir);
  // A missing or unreadable file (a directory, a pipe or device that could
  // block or never end, no permission) is no fault of its content: fresh
  // record, quietly.
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return AppStateData{};
  // The file is moved aside before the fresh record is written over it, so
  // hand-edited settings are never lost; only the latest one is kept.
  auto unusable = [&path](const std::string& reason) {
    fs::path bad = path;
    bad += ".bad";
    std::string kept = ::rename(path.c_str(), bad.c_str()) == 0
                           ? "; kept as state.json.bad"
                           : "; could not keep it as state.json.bad: " + std::string(std::strerror(errno));
    std::string line = "read_state_file: failed to parse state.json: " + reason + kept + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    return AppStateData{};
  };
  // Ours is a few kilobytes; a file far past that is not worth the memory.
  constexpr uintmax_t kMaxSize = 16 << 20;
  if (uintmax_t size = fs::file_size(path, ec); !ec && size > kMaxSize)
    return unusable("file too large (" + std::to_string(size) + " bytes)");
  auto text = read_whole_file(path);
  if (!text) return AppStateData{};
  auto parsed = parse_state_json(*text);
  if (!parsed) return unusable(parsed.error());
  return std::move(*parsed);
}

Status save_state_file(const fs::path& data_dir, const AppStateData& data) {
  if (Status made = make_private_dirs(data_dir); !made) return fail("mkdir: " + made.error());
  auto text = state_to_pretty_json(data);
  if (!text) return fail("json: " + text.error());
  // Atomic replace: a crash or a full disk mid-save keeps the previous file
  // whole instead of leaving a truncated one that would cost every setting.
  Status written = write_file_atomically(state_file_path(data_dir), *text);
  if (!written) return fail("write: " + written.error());
  return {};
}

bool migrate_shortcut(const fs::path& data_dir, AppStateData& data) {
  if (data.shortcut_next_task != "Ctrl+Alt+Shift+N") return false;
  data.shortcut_next_task = default_shortcut_next();
  (void)save_state_file(data_dir, data);  // a failed save is retried by the next change
  return true;
}

AppStateData load_state_at_startup(const fs::path& data_dir) {
  AppStateData data = read_state_file(data_dir);
  migrate_shortcut(data_dir, data);
  return data;
}

}  // namespace velto
