// The set-up step without a window: what both the app and velto-headless do
// before the first command.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "base/result.h"
#include "state/app_state.h"

namespace velto {

struct HostSetup {
  std::unique_ptr<AppState> state;
  std::filesystem::path resource_dir;  // empty when the program could not find it
  std::string shortcut_next_task;      // what the app registers once it has its shell
};

// Resolves and creates the data directory, seeds the default task file when
// it is missing, loads state.json (with the shortcut migration) and builds
// AppState. Only the data directory can fail it: "no app data dir: " or
// "cannot create data dir: " and the reason. The caller stops then.
Result<HostSetup> run_setup_step();

// Sets the allocator up for commands that each parse the whole file again:
// freed memory is kept for the next command rather than returned to the
// kernel and faulted in anew. run_setup_step() calls it.
void tune_allocator_for_commands();

// Copies "tasks.txt" from the resource directory, else from the working
// directory, to `default_file` when nothing is there yet. Never overwrites an
// existing file, even one that appears meanwhile; failures are ignored.
void seed_default_task_file(const std::filesystem::path& default_file, const std::filesystem::path& resource_dir);

// A task file named at start or handed over by a second start goes first in
// the recent files, where the page's start-up looks for the file to reopen,
// so the page opens it as it opens any file the user chooses. False, with
// one line on stderr, when it cannot be taken.
bool take_task_file(AppState& state, const std::string& path);

}  // namespace velto
