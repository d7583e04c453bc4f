// The command table: every command the page may call, its named arguments,
// and the one place where a call is decoded and run.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "host/document_sync.h"
#include "host/shell.h"
#include "state/app_state.h"

namespace velto {

// What a command may use besides its arguments.
struct CommandContext {
  AppState& state;
  Shell* shell;                      // null in velto-headless
  EventSink emit;                    // thread-safe; the watcher sends "file-changed" through it
  std::filesystem::path resource_dir;
};

// One display as the page reads it, keys in this order.
nlohmann::ordered_json monitor_to_json(const MonitorInfo& m);

bool is_table_command(std::string_view name);  // exact, case-sensitive

// Every command of the table with its argument keys, in the table's order,
// optional ones in brackets: "cmd_toggle_task filePath lineNumber [expectedText]".
std::vector<std::string> command_synopses();

// The commands that touch only the task files and the state (each behind its
// own lock): they may run on a thread other than the main one, one at a
// time. The others drive the window, the shortcut or the desktop.
bool runs_off_main_thread(std::string_view name);

// A call from the page that names the version of the document it holds
// ("have"), and what that page was sent (host/document_sync.h).
struct PageDocument {
  DocumentSync& sync;
  std::string_view have;
};

// Decodes the arguments and runs one command of the table: its compact JSON
// result text, or the error text (command-not-found and argument errors
// included). With `page`, the result goes out as that page is sent it: the
// whole document, "unchanged" or a patch. A step of the cursor through a
// file that still says what the page's document was built from then
// neither parses the file nor builds the document again.
Result<std::string> dispatch_command(CommandContext& ctx, std::string_view name, const nlohmann::json& args,
                                     const PageDocument* page = nullptr);

}  // namespace velto
