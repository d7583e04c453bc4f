#include "host/dispatch.h"

#include <exception>
#include <vector>

#include "document/document.h"
#include "editing/line_edits.h"
#include "editing/reading.h"
#include "editing/task_file.h"
#include "host/command_args.h"
#include "host/file_watcher.h"
#include "host/opener.h"
#include "host/resources.h"
#include "host/shortcuts.h"
#include "state/navigation.h"
#include "state/settings.h"
#include "state/state_json.h"

namespace velto {
namespace {

using Args = std::vector<ArgValue>;
using Handler = Result<std::string> (*)(CommandContext&, const Args&);

struct CommandRow {
  std::string_view name;
  std::vector<ArgSpec> args;  // decoded in this order, then handed to `run`
  Handler run;
};

const std::string& text(const Args& args, size_t i) { return std::get<std::string>(args[i]); }
uint64_t index(const Args& args, size_t i) { return std::get<uint64_t>(args[i]); }
const ExpectedText& expected(const Args& args, size_t i) { return std::get<ExpectedText>(args[i]); }
const std::optional<std::string>& optional_text(const Args& args, size_t i) {
  return std::get<std::optional<std::string>>(args[i]);
}

// ---- replies: each command's result as its compact JSON text ----------------

// The command has run (an edit is on disk) by the time its document is turned
// into text, so a failure here must not pass for a failed command.
Result<std::string> reply(Result<TodoDocument> doc) {
  if (!doc) return fail(doc.error());
  try {
    return document_to_json(*doc);
  } catch (const std::exception& e) {
    doc = fail("");  // free the document first: the error text needs a little memory
    return fail(std::string("reply: ") + e.what() + " (the file is as the command left it)");
  }
}

Result<std::string> reply(Result<AppStateData> data) {
  if (!data) return fail(data.error());
  return state_to_json(*data);
}

Result<std::string> reply(Status status) {
  if (!status) return fail(status.error());
  return std::string("null");
}

Result<std::string> reply_text(Result<std::string> value) {
  if (!value) return fail(value.error());
  // Replaces bytes that are not UTF-8 with U+FFFD instead of throwing.
  return nlohmann::json(*value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

nlohmann::ordered_json monitor_to_json(const MonitorInfo& m) {
  return {{"name", m.name}, {"width", m.width}, {"height", m.height},
          {"x", m.x},       {"y", m.y},         {"scale_factor", m.scale_factor}};
}

namespace {

Result<std::string> reply(Result<std::vector<MonitorInfo>> monitors) {
  if (!monitors) return fail(monitors.error());
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const MonitorInfo& m : *monitors) list.push_back(monitor_to_json(m));
  return list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Window and shortcut commands need the desktop shell; velto-headless has none.
template <class Action>
Result<std::string> on_shell(CommandContext& ctx, std::string_view command, Action action) {
  if (!ctx.shell) return fail("no window: '" + std::string(command) + "' needs the banner window");
  return reply(action(*ctx.shell));
}

// `cmd_append_task` puts the line into the cursor's section. The state lock
// is released before the edit runs: no code holds two locks at once.
Result<std::string> append_task(CommandContext& ctx, const Args& a) {
  uint64_t current_section = 0;
  {
    Result<StateLock> lock = ctx.state.lock_data();
    if (!lock) return fail(lock.error());
    current_section = lock->data().current_section;
  }
  return reply(cmd_append_task(ctx.state.data_dir, text(a, 0), text(a, 1), current_section));
}

constexpr ArgType kText = ArgType::text;
constexpr ArgType kIndex = ArgType::index;
// The line's text as the page last saw it; see editing/line_edits.h.
constexpr ArgType kExpected = ArgType::optional_text;
constexpr ArgType kOptionalText = ArgType::optional_text;

const std::vector<CommandRow>& command_table() {
  static const std::vector<CommandRow> table = {
      // State and cursor.
      {"cmd_get_state", {}, [](CommandContext& c, const Args&) { return reply(cmd_get_state(c.state)); }},
      {"cmd_update_setting", {{"key", kText}, {"value", kText}},
       [](CommandContext& c, const Args& a) { return reply(cmd_update_setting(c.state, text(a, 0), text(a, 1))); }},
      {"cmd_push_recent_file", {{"filePath", kText}},
       [](CommandContext& c, const Args& a) { return reply(cmd_push_recent_file(c.state, text(a, 0))); }},
      {"cmd_set_position", {{"sectionIndex", kIndex}, {"taskIndex", kIndex}},
       [](CommandContext& c, const Args& a) { return reply(cmd_set_position(c.state, index(a, 0), index(a, 1))); }},
      {"cmd_navigate_task", {{"filePath", kText}, {"direction", kText}},
       [](CommandContext& c, const Args& a) { return reply(cmd_navigate_task(c.state, text(a, 0), text(a, 1))); }},

      // Reading and creating task files.
      {"cmd_read_document", {},
       [](CommandContext& c, const Args&) { return reply(cmd_read_document(c.state.data_dir)); }},
      {"cmd_parse_tasks", {{"filePath", kText}},
       [](CommandContext&, const Args& a) { return reply(cmd_parse_tasks(text(a, 0))); }},
      {"cmd_create_file", {{"filePath", kText}},
       [](CommandContext&, const Args& a) { return reply(cmd_create_file(text(a, 0))); }},

      // Line edits.
      {"cmd_toggle_task", {{"filePath", kText}, {"lineNumber", kIndex}, {"expectedText", kExpected}},
       [](CommandContext& c, const Args& a) {
         return reply(cmd_toggle_task(c.state.data_dir, text(a, 0), index(a, 1), expected(a, 2)));
       }},
      {"cmd_append_task", {{"filePath", kText}, {"text", kText}}, append_task},
      {"cmd_insert_task_after",
       {{"filePath", kText}, {"targetLine", kIndex}, {"text", kText}, {"expectedText", kExpected}},
       [](CommandContext& c, const Args& a) {
         return reply(cmd_insert_task_after(c.state.data_dir, text(a, 0), index(a, 1), text(a, 2), expected(a, 3)));
       }},
      {"cmd_edit_task_line",
       {{"filePath", kText}, {"lineNumber", kIndex}, {"newText", kText}, {"mode", kText}, {"expectedText", kExpected}},
       [](CommandContext& c, const Args& a) {
         return reply(cmd_edit_task_line(c.state.data_dir, text(a, 0), index(a, 1), text(a, 2), text(a, 3),
                                         expected(a, 4)));
       }},
      {"cmd_delete_task", {{"filePath", kText}, {"lineNumber", kIndex}, {"expectedText", kExpected}},
       [](CommandContext& c, const Args& a) {
         return reply(cmd_delete_task(c.state.data_dir, text(a, 0), index(a, 1), expected(a, 2)));
       }},
      {"cmd_move_task", {{"filePath", kText}, {"fromLine", kIndex}, {"toLine", kIndex}, {"expectedText", kExpected}},
       [](CommandContext& c, const Args& a) {
         return reply(cmd_move_task(c.state.data_dir, text(a, 0), index(a, 1), index(a, 2), expected(a, 3)));
       }},

      // The banner window.
      {"cmd_show_banner", {},
       [](CommandContext& c, const Args&) {
         return on_shell(c, "cmd_show_banner", [](Shell& shell) { return shell.show_banner(); });
       }},
      {"cmd_hide_banner", {},
       [](CommandContext& c, const Args&) {
         return on_shell(c, "cmd_hide_banner", [](Shell& shell) { return shell.hide_banner(); });
       }},
      {"cmd_get_monitors", {},
       [](CommandContext& c, const Args&) {
         return on_shell(c, "cmd_get_monitors", [](Shell& shell) { return shell.get_monitors(); });
       }},
      {"cmd_move_to_monitor", {{"monitorIndex", kIndex}},
       [](CommandContext& c, const Args& a) {
         return on_shell(c, "cmd_move_to_monitor", [&](Shell& shell) { return shell.move_to_monitor(index(a, 0)); });
       }},

      // Watcher and shortcut.
      {"cmd_start_watcher", {{"filePath", kText}},
       [](CommandContext& c, const Args& a) { return reply(cmd_start_watcher(c.state, c.emit, text(a, 0))); }},
      {"cmd_register_shortcuts", {{"nextTask", kText}},
       [](CommandContext& c, const Args& a) {
         return on_shell(c, "cmd_register_shortcuts",
                         [&](Shell& shell) { return cmd_register_shortcuts(shell, c.state, text(a, 0)); });
       }},

      // Opening files, the guide, the version.
      // `relativeTo`: the task file a link comes from, for a path relative to it.
      {"open_file_natively", {{"filePath", kText}, {"relativeTo", kOptionalText}},
       [](CommandContext& c, const Args& a) {
         return reply(cmd_open_file_natively(text(a, 0), optional_text(a, 1), c.state.data_dir));
       }},
      {"cmd_get_tutorial_path", {},
       [](CommandContext& c, const Args&) { return reply_text(cmd_get_tutorial_path(c.resource_dir)); }},
      {"cmd_get_version", {},
       [](CommandContext&, const Args&) { return reply_text(cmd_get_version()); }},
  };
  return table;
}

const CommandRow* find_command(std::string_view name) {
  for (const CommandRow& row : command_table()) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

// cmd_navigate_task for a page. The file is read either way (that is cheap);
// when it still says what the page's document was built from, only the
// cursor moves and the reply is "unchanged".
Result<std::string> navigate_for_page(CommandContext& c, const Args& a, const PageDocument& page) {
  const std::string& direction = text(a, 1);
  RememberedText source{task_file_path(c.state.data_dir, text(a, 0)), {}};
  Result<std::string> file_text = read_task_text(source.path, "read: ");
  if (!file_text) return fail(file_text.error());
  source.print = text_print(*file_text);
  if (std::optional<HeldDocument> held = page.sync.unchanged_since(page.have, source)) {
    std::string().swap(*file_text);
    if (Status moved = move_cursor(c.state, held->task_counts, direction); !moved) return fail(moved.error());
    return std::move(held->reply);
  }
  Result<TodoDocument> doc = navigate_in_text(c.state, *file_text, direction);
  std::string().swap(*file_text);
  Result<std::string> result = reply(std::move(doc));
  if (!result) return result;
  return page.sync.encode(page.have, *result, std::move(source));
}

}  // namespace

bool is_table_command(std::string_view name) { return find_command(name) != nullptr; }

std::vector<std::string> command_synopses() {
  std::vector<std::string> synopses;
  for (const CommandRow& row : command_table()) {
    std::string line(row.name);
    for (const ArgSpec& arg : row.args)
      line += arg.type == ArgType::optional_text ? " [" + std::string(arg.key) + "]" : " " + std::string(arg.key);
    synopses.push_back(std::move(line));
  }
  return synopses;
}

bool runs_off_main_thread(std::string_view name) {
  static constexpr std::string_view kFilesAndState[] = {
      "cmd_get_state",     "cmd_update_setting", "cmd_push_recent_file",  "cmd_set_position",
      "cmd_navigate_task", "cmd_read_document",  "cmd_parse_tasks",       "cmd_create_file",
      "cmd_toggle_task",   "cmd_append_task",    "cmd_insert_task_after", "cmd_edit_task_line",
      "cmd_delete_task",   "cmd_move_task",      "cmd_get_version"};
  for (std::string_view known : kFilesAndState)
    if (known == name) return true;
  return false;
}

Result<std::string> dispatch_command(CommandContext& ctx, std::string_view name, const nlohmann::json& args,
                                     const PageDocument* page) {
  const CommandRow* row = find_command(name);
  if (!row) return fail("command " + std::string(name) + " not found");
  Result<Args> decoded = decode_args(row->name, row->args, args);
  if (!decoded) return fail(decoded.error());
  // Nothing may cross the bridge as an exception: an allocation failure deep
  // in a command becomes its error text. Records change only by whole-record
  // commits, so a command that throws leaves AppState as it was.
  try {
    if (!page) return row->run(ctx, *decoded);
    if (row->name == "cmd_navigate_task") return navigate_for_page(ctx, *decoded, *page);
    (void)take_last_remembered_here();  // what an earlier command read is not this one's
    Result<std::string> result = row->run(ctx, *decoded);
    if (!result) return result;
    return page->sync.encode(page->have, *result, take_last_remembered_here());
  } catch (const std::exception& e) {
    return fail(std::string("internal error: ") + e.what());
  }
}

}  // namespace velto
