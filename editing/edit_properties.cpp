#include "editing/edit_properties.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

#include "base/file_io.h"
#include "document/lines.h"
#include "editing/line_edits.h"
#include "editing/reading.h"

namespace velto {
namespace fs = std::filesystem;
namespace {

// One line of the expected result: an untouched line of the old file (by
// index) or a line the command made.
using Expected = std::vector<std::optional<size_t>>;

uint64_t read_number(std::string_view& data, size_t bytes) {
  uint64_t v = 0;
  for (size_t i = 0; i < bytes && !data.empty(); ++i) {
    v = (v << 8) | static_cast<unsigned char>(data.front());
    data.remove_prefix(1);
  }
  return v;
}

// A line of the file, or one or two past its end; all ones stands for the
// largest number a caller can send.
uint64_t line_index(uint64_t raw, size_t line_count) {
  if (raw == 0xFFFF) return std::numeric_limits<uint64_t>::max();
  return raw % (line_count + 2);
}

Expected all_lines(size_t count) {
  Expected e;
  for (size_t i = 0; i < count; ++i) e.push_back(i);
  return e;
}

struct Checker {
  const EditScenario& s;
  fs::path path;
  std::vector<Line> old_lines;
  std::vector<std::string> problems;

  void report(const std::string& command, const std::string& what) { problems.push_back(command + ": " + what); }

  std::string on_disk() {
    auto text = read_whole_file(path);
    return text ? *text : "<unreadable: " + text.error() + ">";
  }

  void reset_file() {
    if (Status written = write_file_atomically(path, s.file_text); !written) report("setup", written.error());
  }

  // The reply names only real lines, and is the document of the file on disk.
  void check_document(const std::string& command, const TodoDocument& doc, const std::string& disk) {
    const size_t count = split_lines(disk).size();
    for (const Section& section : doc.sections) {
      if (count > 0 && section.heading_line >= count) report(command, "heading_line past the end");
      for (const TaskItem& task : section.tasks)
        if (task.line_number >= count) report(command, "line_number " + std::to_string(task.line_number) + " past the end");
    }
    if (document_to_json(doc) != document_to_json(document_from_text(disk))) report(command, "reply differs from file");
  }

  // The untouched lines of `expected` stand where expected with their bytes;
  // only a break after a line that had none, or the break of the new last
  // line, may differ. The final-break state is the old file's, but an empty
  // last line always has its break.
  void check_lines(const std::string& command, const Expected& expected, const std::string& disk) {
    const std::vector<Line> now = split_lines(disk);
    const bool had_break = !old_lines.empty() && !old_lines.back().eol.empty();
    if (expected.empty()) {
      // A file whose last line goes keeps one break when it had a final one.
      if (disk != (had_break ? std::string(old_lines.front().eol) : std::string()))
        report(command, "emptied file holds " + std::to_string(disk.size()) + " bytes");
      return;
    }
    if (now.size() != expected.size()) {
      report(command, "has " + std::to_string(now.size()) + " lines, expected " + std::to_string(expected.size()));
      return;
    }
    for (size_t i = 0; i < now.size(); ++i) {
      if (!expected[i]) continue;
      const Line& old = old_lines[*expected[i]];
      const std::string old_bytes = std::string(old.text) + std::string(old.eol);
      const std::string new_bytes = std::string(now[i].text) + std::string(now[i].eol);
      const bool break_may_change = old.eol.empty() || i + 1 == now.size();
      if (break_may_change ? !new_bytes.starts_with(old.text) : new_bytes != old_bytes)
        report(command, "line " + std::to_string(i) + " (old line " + std::to_string(*expected[i]) + ") changed");
    }
    const bool ends_with_break = !now.back().eol.empty();
    if (!old_lines.empty() && ends_with_break != (had_break || now.back().text.empty()))
      report(command, "final line break not kept");
  }

  // Runs one command on a fresh file and checks it. `expected` is empty when
  // the command must fail with `error`, or unchanged when it must not write.
  void run(const std::string& command, const std::function<Result<TodoDocument>()>& call,
           const std::optional<Expected>& expected, const std::string& error = {}, bool unchanged = false) {
    reset_file();
    Result<TodoDocument> result = call();
    const std::string disk = on_disk();
    if (!expected) {
      if (result.ok()) report(command, "succeeded, expected \"" + error + "\"");
      else if (result.error() != error) report(command, "failed with \"" + result.error() + "\", expected \"" + error + "\"");
      if (disk != s.file_text) report(command, "failure changed the file");
      return;
    }
    if (!result.ok()) {
      report(command, "failed: " + result.error());
      return;
    }
    if (unchanged && disk != s.file_text) report(command, "rewrote a file it had no change for");
    check_lines(command, *expected, disk);
    check_document(command, *result, disk);
  }
};

}  // namespace

EditScenario scenario_from_bytes(std::string_view data) {
  EditScenario s;
  const uint64_t flags = read_number(data, 1);
  s.mode = (flags & 1) ? "full" : "preserve";
  s.default_file = (flags & 2) != 0;
  const uint64_t first = read_number(data, 2);
  const uint64_t second = read_number(data, 2);
  s.section = read_number(data, 1);
  size_t split = data.find('\xFF');
  s.file_text = std::string(data.substr(0, split));
  if (split != std::string_view::npos) {
    for (char c : data.substr(split + 1))
      if (c != '\n') s.new_text += c;
    if (!is_valid_utf8(s.new_text)) s.new_text.clear();
  }
  const size_t line_count = split_lines(s.file_text).size();
  s.first = line_index(first, line_count);
  s.second = line_index(second, line_count);
  return s;
}

std::vector<std::string> check_edit_properties(const EditScenario& s, const fs::path& dir) {
  const fs::path path = dir / (s.default_file ? "tasks.txt" : "edited.txt");
  const std::string fp = s.default_file ? std::string() : path.string();  // the filePath handed over
  Checker c{s, path, split_lines(s.file_text), {}};
  const size_t count = c.old_lines.size();

  if (!is_valid_utf8(s.file_text)) {
    const std::string reason = "stream did not contain valid UTF-8";
    c.run("toggle", [&] { return cmd_toggle_task(dir, fp, s.first); }, std::nullopt, "Read error: " + reason);
    c.run("delete", [&] { return cmd_delete_task(dir, fp, s.first); }, std::nullopt, "read: " + reason);
    c.run("edit", [&] { return cmd_edit_task_line(dir, fp, s.first, s.new_text, s.mode); }, std::nullopt, "read: " + reason);
    c.run("insert", [&] { return cmd_insert_task_after(dir, fp, s.first, s.new_text); }, std::nullopt, "read: " + reason);
    c.run("move", [&] { return cmd_move_task(dir, fp, s.first, s.second); }, std::nullopt, "read: " + reason);
    c.run("append", [&] { return cmd_append_task(dir, fp, s.new_text, s.section); }, std::nullopt, "read: " + reason);
    return c.problems;
  }

  const uint64_t n = s.first;
  const std::string bounds = std::to_string(n) + " out of bounds (" + std::to_string(count) + ")";

  // Toggle and edit name one line; the rest stay.
  Expected named = all_lines(count);
  if (n < count) named[n].reset();
  const bool toggles = n < count && (c.old_lines[n].text.starts_with("[ ] ") || c.old_lines[n].text.starts_with("[x] ") ||
                                     c.old_lines[n].text.starts_with("[X] ") || c.old_lines[n].text.starts_with("- [ ] ") ||
                                     c.old_lines[n].text.starts_with("- [x] ") || c.old_lines[n].text.starts_with("- [X] "));
  auto toggle = [&] { return cmd_toggle_task(dir, fp, n); };
  auto edit = [&] { return cmd_edit_task_line(dir, fp, n, s.new_text, s.mode); };
  if (n < count) {
    c.run("toggle", toggle, toggles ? named : all_lines(count), {}, !toggles);
    c.run("edit", edit, named);
  } else {
    c.run("toggle", toggle, std::nullopt, "Line " + bounds);
    c.run("edit", edit, std::nullopt, "line " + bounds);
  }

  auto del = [&] { return cmd_delete_task(dir, fp, n); };
  if (n < count) {
    Expected e = all_lines(count);
    e.erase(e.begin() + static_cast<std::ptrdiff_t>(n));
    c.run("delete", del, e);
  } else {
    c.run("delete", del, std::nullopt, "line " + bounds);
  }

  {
    Expected e = all_lines(count);
    const size_t at = n < count ? n + 1 : count;
    e.insert(e.begin() + static_cast<std::ptrdiff_t>(at), std::nullopt);
    c.run("insert", [&] { return cmd_insert_task_after(dir, fp, n, s.new_text); }, e);
  }

  auto move = [&] { return cmd_move_task(dir, fp, n, s.second); };
  if (n >= count) {
    c.run("move", move, std::nullopt, "line out of bounds: from=" + std::to_string(n) + " len=" + std::to_string(count));
  } else {
    Expected e = all_lines(count);
    if (s.second != n) {
      size_t to = static_cast<size_t>(std::min<uint64_t>(s.second, count));
      if (n < to) --to;
      e.erase(e.begin() + static_cast<std::ptrdiff_t>(n));
      e.insert(e.begin() + static_cast<std::ptrdiff_t>(to), n);
    }
    c.run("move", move, e, {}, s.second == n);
  }

  // Append: the old lines in order, with the new line (and perhaps an empty
  // line before it) somewhere among them. Where exactly is the append tests'
  // business; here any placement that keeps every old line's bytes will do.
  {
    c.reset_file();
    auto result = cmd_append_task(dir, fp, s.new_text, s.section);
    const std::string disk = c.on_disk();
    if (!result.ok()) {
      c.report("append", "failed: " + result.error());
    } else {
      // The new lines stand no later than the end of the common prefix.
      const std::vector<Line> now = split_lines(disk);
      size_t prefix = 0;
      auto keeps = [&](size_t i) {
        return std::string(now[i].text).append(now[i].eol).starts_with(c.old_lines[i].text);
      };
      while (prefix < count && prefix < now.size() && keeps(prefix)) ++prefix;
      bool placed = false;
      for (size_t at = prefix + 1; at-- > 0 && !placed;) {
        for (size_t added = 1; added <= 2 && !placed; ++added) {
          Expected e = all_lines(count);
          e.insert(e.begin() + static_cast<std::ptrdiff_t>(at), added, std::nullopt);
          Checker trial{s, c.path, c.old_lines, {}};
          trial.check_lines("append", e, disk);
          placed = trial.problems.empty();
        }
      }
      if (!placed) c.report("append", "old lines not kept, or not in order");
      c.check_document("append", *result, disk);
    }
  }
  return c.problems;
}

}  // namespace velto
