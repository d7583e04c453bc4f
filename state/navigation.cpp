#include "state/navigation.h"

#include <algorithm>

#include "editing/task_file.h"
#include "state/state_file.h"

namespace velto {

std::vector<std::pair<uint64_t, uint64_t>> navigation_order(const TodoDocument& doc) {
  std::vector<std::pair<uint64_t, uint64_t>> order;
  for (uint64_t s = 0; s < doc.sections.size(); ++s)
    for (uint64_t t = 0; t < doc.sections[s].tasks.size(); ++t) order.emplace_back(s, t);
  return order;
}

Result<TodoDocument> cmd_navigate_task(AppState& app, const std::string& file_path, const std::string& direction) {
  // Reading and parsing happen before the lock: the lock is held only while
  // the cursor is looked up, moved and saved.
  auto text = read_task_text(task_file_path(app.data_dir, file_path), "read: ");
  if (!text) return fail(text.error());
  TodoDocument doc = parse_document(*text);
  const auto order = navigation_order(doc);

  auto lock = app.lock_data();
  if (!lock) return fail(lock.error());
  // Nothing to step through: the cursor stays and the direction is not looked at.
  if (order.empty()) return doc;

  AppStateData next = lock->data();
  // A cursor that names no task counts as the first one.
  const std::pair<uint64_t, uint64_t> cursor{next.current_section, next.current_task};
  auto found = std::find(order.begin(), order.end(), cursor);
  const size_t p = found == order.end() ? 0 : static_cast<size_t>(found - order.begin());
  const size_t last = order.size() - 1;

  size_t t;
  if (direction == "first") t = 0;
  else if (direction == "next") t = std::min(p + 1, last);
  else if (direction == "prev") t = p == 0 ? 0 : p - 1;
  else if (direction == "last") t = last;
  else return fail("bad dir: " + direction);

  next.current_section = order[t].first;
  next.current_task = order[t].second;
  lock->commit(std::move(next));
  (void)save_state_file(app.data_dir, lock->data());  // a failed save is ignored; memory is the truth
  return doc;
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
