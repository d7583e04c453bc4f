#include "editing/line_edits.h"

#include <algorithm>
#include <string_view>

#include "base/file_io.h"
#include "document/classifier.h"
#include "editing/append_point.h"
#include "editing/line_list.h"
#include "editing/markers.h"
#include "editing/reading.h"
#include "editing/task_file.h"

namespace velto {
namespace fs = std::filesystem;
namespace {

// What a command's change leaves to do.
enum class Outcome {
  write,      // write the lines back, then read the file again
  reread,     // nothing to write; reply with the file as it now is
  unchanged,  // nothing to write; reply with the text already read
};

// The prefixes of a command's read and write failures.
struct Messages {
  std::string_view read;
  std::string_view write;
};
constexpr Messages kToggleMessages{"Read error: ", "Write error: "};
constexpr Messages kMessages{"read: ", "write: "};

// Once the new content is on disk, nothing may report the edit as failed:
// a failure to read it back (a bad_alloc on a huge file included) says the
// change was saved.
Result<TodoDocument> read_back_after_write(const fs::path& path) noexcept {
  constexpr std::string_view kSaved = " (the change was saved)";
  try {
    auto after = read_utf8_file(path);
    if (!after) return fail("read: " + after.error() + std::string(kSaved));
    remember_task_text(path, *after);
    return document_from_text(*after);
  } catch (const std::exception& e) {
    try {
      return fail("read: " + std::string(e.what()) + std::string(kSaved));
    } catch (...) {
      return fail("");  // not even the text fits; an empty error still says "not this reply"
    }
  }
}

// The steps every editing command shares around its own change: choose the
// file, read and split it, change the lines, replace the file, read it back
// and parse it. `change` gets the lines and the text they point into.
template <class Change>
Result<TodoDocument> run_line_edit(const fs::path& data_dir, const std::string& file_path, Messages messages,
                                   Change&& change) {
  const fs::path path = task_file_path(data_dir, file_path);
  std::string new_text;
  {
    auto text = read_task_text(path, messages.read);
    if (!text) return fail(text.error());
    LineList lines = make_line_list(*text);

    Result<Outcome> outcome = change(lines, std::string_view(*text));
    if (!outcome) return fail(outcome.error());
    if (*outcome == Outcome::unchanged) {
      remember_task_text(path, *text);
      return document_from_text(*text);
    }
    if (*outcome == Outcome::reread) {
      auto after = read_utf8_file(path);
      if (!after) return fail("read: " + after.error());
      remember_task_text(path, *after);
      return document_from_text(*after);
    }
    new_text = join_lines(lines);
  }  // the text read and its lines go before the write: one copy of a large file at a time
  // Known before it lands, so the watcher never takes our own write for news.
  remember_task_text(path, new_text);
  if (Status written = write_file_atomically(path, new_text); !written) {
    forget_task_text(path);
    return fail(std::string(messages.write) + written.error());
  }
  std::string().swap(new_text);
  return read_back_after_write(path);
}

std::string out_of_bounds(std::string_view word, uint64_t n, size_t c) {
  return std::string(word) + " " + std::to_string(n) + " out of bounds (" + std::to_string(c) + ")";
}

bool is_blank(std::string_view text) { return trim_white_space(text).empty(); }

// Whether line `line` still says what the caller saw there. Context never
// changes a line's text, only its kind, so the line alone is classified.
bool still_as_seen(const LineList& lines, uint64_t line, const ExpectedText& expected) {
  if (!expected) return true;
  return line < lines.size() && classify_line_view(lines.lines[line].text).text == *expected;
}

}  // namespace

Result<TodoDocument> cmd_toggle_task(const fs::path& data_dir, const std::string& file_path, uint64_t line_number,
                                     const ExpectedText& expected_text) {
  return run_line_edit(data_dir, file_path, kToggleMessages, [&](LineList& lines, std::string_view) -> Result<Outcome> {
    if (!still_as_seen(lines, line_number, expected_text)) return fail(std::string(kFileChangedOnDisk));
    if (line_number >= lines.size()) return fail(out_of_bounds("Line", line_number, lines.size()));
    auto toggled = toggled_line(lines.lines[line_number].text);
    if (!toggled) return Outcome::reread;
    replace_line(lines, line_number, std::move(*toggled));
    return Outcome::write;
  });
}

Result<TodoDocument> cmd_delete_task(const fs::path& data_dir, const std::string& file_path, uint64_t line_number,
                                     const ExpectedText& expected_text) {
  return run_line_edit(data_dir, file_path, kMessages, [&](LineList& lines, std::string_view) -> Result<Outcome> {
    if (!still_as_seen(lines, line_number, expected_text)) return fail(std::string(kFileChangedOnDisk));
    if (line_number >= lines.size()) return fail(out_of_bounds("line", line_number, lines.size()));
    erase_line(lines, line_number);
    return Outcome::write;
  });
}

Result<TodoDocument> cmd_edit_task_line(const fs::path& data_dir, const std::string& file_path, uint64_t line_number,
                                        const std::string& new_text, const std::string& mode,
                                        const ExpectedText& expected_text) {
  return run_line_edit(data_dir, file_path, kMessages, [&](LineList& lines, std::string_view) -> Result<Outcome> {
    if (!still_as_seen(lines, line_number, expected_text)) return fail(std::string(kFileChangedOnDisk));
    if (line_number >= lines.size()) return fail(out_of_bounds("line", line_number, lines.size()));
    std::string line = mode == "full" ? std::string() : preserved_marker(lines.lines[line_number].text);
    line += new_text;
    replace_line(lines, line_number, std::move(line));
    return Outcome::write;
  });
}

Result<TodoDocument> cmd_insert_task_after(const fs::path& data_dir, const std::string& file_path,
                                           uint64_t target_line, const std::string& text,
                                           const ExpectedText& expected_text) {
  return run_line_edit(data_dir, file_path, kMessages, [&](LineList& lines, std::string_view) -> Result<Outcome> {
    if (!still_as_seen(lines, target_line, expected_text)) return fail(std::string(kFileChangedOnDisk));
    // Compared before adding one, so the largest line number clamps instead of wrapping.
    uint64_t position = target_line < lines.size() ? target_line + 1 : lines.size();
    insert_line(lines, position, is_blank(text) ? std::string("- [ ] ") : text);
    return Outcome::write;
  });
}

Result<TodoDocument> cmd_move_task(const fs::path& data_dir, const std::string& file_path, uint64_t from_line,
                                   uint64_t to_line,
                                   const ExpectedText& expected_text) {
  return run_line_edit(data_dir, file_path, kMessages, [&](LineList& lines, std::string_view) -> Result<Outcome> {
    if (!still_as_seen(lines, from_line, expected_text)) return fail(std::string(kFileChangedOnDisk));
    const size_t count = lines.size();
    if (from_line >= count)
      return fail("line out of bounds: from=" + std::to_string(from_line) + " len=" + std::to_string(count));
    if (to_line == from_line) return Outcome::unchanged;
    uint64_t to = std::min<uint64_t>(to_line, count);
    if (from_line < to) --to;
    move_line(lines, from_line, to);
    return Outcome::write;
  });
}

Result<TodoDocument> cmd_append_task(const fs::path& data_dir, const std::string& file_path, const std::string& text,
                                     uint64_t current_section) {
  return run_line_edit(data_dir, file_path, kMessages, [&](LineList& lines, std::string_view read) -> Result<Outcome> {
    const TodoDocument doc = document_from_text(read);
    const Section* section = current_section < doc.sections.size() ? &doc.sections[current_section] : nullptr;
    const size_t count = lines.size();
    size_t after = count;
    if (!text.starts_with('#')) {
      after = section && section->name.empty() && !section->tasks.empty()
                  ? append_point(*section)
                  : append_point(read, section ? std::string_view(section->name) : std::string_view());
    }
    if (after + 1 < count) {
      insert_line(lines, after + 1, text);
    } else {
      if (count != 0 && !lines.lines.back().text.empty()) insert_line(lines, count, std::string());
      insert_line(lines, lines.size(), text);
    }
    return Outcome::write;
  });
}

}  // namespace velto
