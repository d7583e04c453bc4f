#include "host/shortcuts.h"

#include <cstdio>

#include "state/settings.h"
#include "state/state_json.h"

namespace velto {

void register_startup_shortcut(Shell& shell, const std::string& accelerator) {
  // Start-up goes on without it, but a shortcut that does nothing when
  // pressed looks like a broken program: say so once.
  if (Result<bool> registered = shell.register_next_task_shortcut(accelerator); !registered)
    std::fprintf(stderr, "velto: the shortcut %s is %s\n", accelerator.c_str(), registered.error().c_str());
}

Status cmd_register_shortcuts(Shell& shell, AppState& state, const std::string& next_task) {
  // Refused before anything changes: a text the state cannot keep must not
  // leave the old shortcut removed.
  if (Status fits = check_setting_text(to_valid_utf8(next_task)); !fits) return fits;
  if (Status removed = shell.unregister_all_shortcuts(); !removed) return removed;
  if (Result<bool> registered = shell.register_next_task_shortcut(next_task); !registered) {
    return fail(registered.error());
  }
  return store_shortcut_next_task(state, next_task);
}

namespace {
std::string g_shortcut_problem;
}  // namespace

const std::string& next_task_shortcut_problem() { return g_shortcut_problem; }

bool record_next_task_shortcut_outcome(const Status& outcome) {
  std::string problem = outcome ? "" : outcome.error();
  if (problem == g_shortcut_problem) return false;
  g_shortcut_problem = std::move(problem);
  return true;
}

}  // namespace velto
