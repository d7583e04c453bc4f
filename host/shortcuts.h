// The global "next task" shortcut: registration at start and on the page's request.
#pragma once

#include <string>

#include "base/result.h"
#include "host/shell.h"
#include "state/app_state.h"

namespace velto {

// Start-up registration: registers `accelerator` if it parses. A failure
// does not stop start-up; it is one line on stderr with the shell's reason,
// which names the way that still works.
void register_startup_shortcut(Shell& shell, const std::string& accelerator);

// `cmd_register_shortcuts`: removes the program's shortcuts, registers
// `next_task` when it parses (text that does not parse leaves none and is no
// error), then stores the text exactly as given and saves state.json. Fails
// with the shortcut service's text, "lock: ", or the save's "mkdir: ",
// "json: ", "write: " (the new shortcut stays registered and in memory).
// A text longer than the state keeps fails with "bad text" before anything
// changes.
Status cmd_register_shortcuts(Shell& shell, AppState& state, const std::string& next_task);

// Why the last registration of the "next task" shortcut failed, in the
// user's words; empty when it holds (or none was asked for). One shortcut per
// process, so one answer. Each backend records every outcome; a change is
// what it announces to the page as "shortcut-status", since the desktop may
// answer late.
const std::string& next_task_shortcut_problem();
// Records `outcome`; true when the problem text changed.
bool record_next_task_shortcut_outcome(const Status& outcome);

}  // namespace velto
