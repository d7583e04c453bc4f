// The task cursor: stepping through a task file's tasks, and setting it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "document/document.h"
#include "state/app_state.h"

namespace velto {

// The number of tasks in each section, in document order: all the cursor
// needs to know of a document.
std::vector<size_t> task_counts(const TodoDocument& doc);

// Moves the cursor by `direction` ("first", "next", "prev", "last"; no
// wrap-around) through a document with `counts` tasks per section, and
// saves. A document without tasks leaves the cursor alone. Errors: "lock: ",
// "bad dir: ".
Status move_cursor(AppState& app, const std::vector<size_t>& counts, const std::string& direction);

// cmd_navigate_task on the task file's text, already read.
Result<TodoDocument> navigate_in_text(AppState& app, std::string_view text, const std::string& direction);

// Reads and parses the task file (empty path: the default task file) without
// the lock, then moves the cursor by `direction` ("first", "next", "prev",
// "last"; no wrap-around) and saves. A document without tasks leaves the
// cursor alone. Errors: "no tasks file", "read: ", "lock: ", "bad dir: ".
Result<TodoDocument> cmd_navigate_task(AppState& app, const std::string& file_path, const std::string& direction);

// Sets the cursor as given (no range check) and saves.
Result<AppStateData> cmd_set_position(AppState& app, uint64_t section_index, uint64_t task_index);

}  // namespace velto
