// The task cursor: stepping through a task file's tasks, and setting it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"
#include "document/document.h"
#include "state/app_state.h"

namespace velto {

// (section index, task index) of every task, sections in document order.
std::vector<std::pair<uint64_t, uint64_t>> navigation_order(const TodoDocument& doc);

// Reads and parses the task file (empty path: the default task file) without
// the lock, then moves the cursor by `direction` ("first", "next", "prev",
// "last"; no wrap-around) and saves. A document without tasks leaves the
// cursor alone. Errors: "no tasks file", "read: ", "lock: ", "bad dir: ".
Result<TodoDocument> cmd_navigate_task(AppState& app, const std::string& file_path, const std::string& direction);

// Sets the cursor as given (no range check) and saves.
Result<AppStateData> cmd_set_position(AppState& app, uint64_t section_index, uint64_t task_index);

}  // namespace velto
