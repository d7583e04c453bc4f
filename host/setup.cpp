#include "host/setup.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <system_error>

#include "base/file_io.h"
#include "editing/task_file.h"
#include "host/app_config.h"
#include "host/resources.h"
#include "state/settings.h"
#include "state/state_file.h"

namespace fs = std::filesystem;

namespace velto {
namespace {

// Creates `target` with `content`, all or nothing, and only if nothing is at
// `target`: the bytes go to a private temporary file that is then hard-linked
// into place, and link() refuses an existing name. The new file gets the
// usual 0666-less-umask mode, whatever mode the source had.
void create_new_file(const fs::path& target, std::string_view content) {
  const fs::path temp = target.parent_path() / ("." + target.filename().string() + ".seed-" + std::to_string(::getpid()));
  std::FILE* file = std::fopen(temp.c_str(), "wxe");  // exclusive create, close-on-exec
  if (!file) return;
  const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size() &&
                       std::fflush(file) == 0 && ::fsync(fileno(file)) == 0;
  const bool closed = std::fclose(file) == 0;
  if (written && closed) {
    // link() refuses a name already there, the user's own file: nothing to do then.
    [[maybe_unused]] const int linked = ::link(temp.c_str(), target.c_str());
  }
  ::unlink(temp.c_str());
}

bool copy_if_regular(const fs::path& source, const fs::path& target) {
  std::error_code error;
  if (!fs::is_regular_file(source, error)) return false;
  if (Result<std::string> content = read_whole_file(source)) create_new_file(target, *content);
  return true;  // found; a failed copy still ends the search
}

}  // namespace

// Every command reads and parses its file afresh, so each one allocates and
// frees the same few megabytes. By default glibc hands the freed top of the
// heap back to the kernel after each command and faults it in again on the
// next: measured on a 1,000-line file, that was most of a navigation's CPU
// time. Keeping 4 MiB of slack above the heap top costs no more peak memory.
// Setting it also freezes glibc's mmap threshold at 128 KiB, so every larger
// buffer (the text, the line table, the JSON of a long file) would be a fresh
// mapping, faulted in page by page on every command: parse time per line grew
// with the file. Large blocks come from the heap instead, and the heap keeps
// up to 64 MiB of freed memory for the next command. Fast bins are off: each
// large request first merged every small freed block in them, a cost that
// also grew with the file.
void tune_allocator_for_commands() {
#ifdef M_TOP_PAD
  mallopt(M_TOP_PAD, 4 << 20);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);  // glibc's largest allowed value
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  mallopt(M_MXFAST, 0);
#endif
}

void seed_default_task_file(const fs::path& default_file, const fs::path& resource_dir) {
  std::error_code error;
  // Anything at the path, a dangling link included, is the user's.
  if (fs::symlink_status(default_file, error).type() != fs::file_type::not_found) return;
  fs::create_directories(default_file.parent_path(), error);
  if (!resource_dir.empty() && copy_if_regular(resource_dir / app_config::kStarterTaskFile, default_file)) return;
  const fs::path cwd = fs::current_path(error);
  if (!error) copy_if_regular(cwd / app_config::kStarterTaskFile, default_file);
}

Result<HostSetup> run_setup_step() {
  tune_allocator_for_commands();
  Result<fs::path> data_dir = resolve_data_dir();
  if (!data_dir) return fail(data_dir.error());

  HostSetup setup;
  if (Result<fs::path> resources = find_resource_dir()) setup.resource_dir = *resources;
  seed_default_task_file(default_task_file(*data_dir), setup.resource_dir);

  AppStateData data = load_state_at_startup(*data_dir);
  setup.shortcut_next_task = data.shortcut_next_task;
  setup.state = std::make_unique<AppState>(*data_dir, std::move(data));
  return setup;
}

bool take_task_file(AppState& state, const std::string& path) {
  const Result<AppStateData> pushed = cmd_push_recent_file(state, path);
  if (!pushed) std::fprintf(stderr, "velto: cannot open %s: %s\n", path.c_str(), pushed.error().c_str());
  return pushed.ok();
}

}  // namespace velto
