#include "state/navigation.h"

#include <algorithm>

#include "editing/task_file.h"
#include "state/state_file.h"

namespace velto {

std::vector<size_t> task_counts(const TodoDocument& doc) {
  std::vector<size_t> counts;
  counts.reserve(doc.sections.size());
  for (const Section& section : doc.sections) counts.push_back(section.tasks.size());
  return counts;
}

Status move_cursor(AppState& app, const std::vector<size_t>& counts, const std::string& direction) {
  size_t total = 0;
  for (size_t count : counts) total += count;
  auto lock = app.lock_data();
  if (!lock) return fail(lock.error());
  // Nothing to step through: the cursor stays and the direction is not looked at.
  if (total == 0) return {};

  AppStateData next = lock->data();
  // Tasks are numbered through the sections in order; a cursor that names
  // no task counts as the first one.
  size_t p = 0;
  if (next.current_section < counts.size() && next.current_task < counts[next.current_section]) {
    for (size_t s = 0; s < next.current_section; ++s) p += counts[s];
    p += next.current_task;
  }
  const size_t last = total - 1;

  size_t t;
  if (direction == "first") t = 0;
  else if (direction == "next") t = std::min(p + 1, last);
  else if (direction == "prev") t = p == 0 ? 0 : p - 1;
  else if (direction == "last") t = last;
  else return fail("bad dir: " + direction);

  size_t s = 0;
  while (t >= counts[s]) t -= counts[s++];
  next.current_section = s;
  next.current_task = t;
  lock->commit(std::move(next));
  (void)save_state_file(app.data_dir, lock->data());  // a failed save is ignored; memory is the truth
  return {};
}

Result<TodoDocument> navigate_in_text(AppState& app, std::string_view text, const std::string& direction) {
  TodoDocument doc = parse_document(text);
  if (Status moved = move_cursor(app, task_counts(doc), direction); !moved) return fail(moved.error());
  return doc;
}

Result<TodoDocument> cmd_navigate_task(AppState& app, const std::string& file_path, const std::string& direction) {
  // Reading and parsing happen before the lock: the lock is held only while
  // the cursor is looked up, moved and saved.
  auto text = read_task_text(task_file_path(app.data_dir, file_path), "read: ");
  if (!text) return fail(text.error());
  return navigate_in_text(app, *text, direction);
}

Result<AppStateData> cmd_set_position(AppState& app, uint64_t section_index, uint64_t task_index) {
  auto lock = app.lock_data();
  if (!lock) return fail(lock.error());
  AppStateData next = lock->data();
  next.current_section = section_index;
  next.current_task = task_index;
  lock->commit(AppStateData(next));
  (void)save_state_file(app.data_dir, next);
  return next;
}

}  // namespace velto
