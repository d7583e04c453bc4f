#include "host/document_sync.h"

#include <cstdio>
#include <cstring>
#include <functional>

namespace velto {
namespace {

// A patch larger than this costs the page more to apply than a parse.
constexpr size_t kMaxChanges = 64;

constexpr size_t npos = std::string_view::npos;

uint64_t hash_of(std::string_view text) { return std::hash<std::string_view>{}(text); }

size_t skip_space(std::string_view s, size_t i) {
  while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\r' || s[i] == '\t')) ++i;
  return i;
}

// Just past the string that opens at s[i], or npos. Most of a document's
// bytes are inside strings, so this jumps from quote to quote; a quote ends
// the string unless an odd run of backslashes escapes it.
size_t skip_string(std::string_view s, size_t i) {
  const char* const end = s.data() + s.size();
  for (const char* p = s.data() + i + 1; p < end;) {
    const auto* quote = static_cast<const char*>(std::memchr(p, '"', static_cast<size_t>(end - p)));
    if (!quote) return npos;
    const char* run = quote;
    while (run > p && run[-1] == '\\') --run;
    if ((quote - run) % 2 == 0) return static_cast<size_t>(quote - s.data()) + 1;
    p = quote + 1;
  }
  return npos;
}

// Just past the value that starts at s[i], or npos. Iterative: no depth limit.
size_t skip_value(std::string_view s, size_t i) {
  if (i >= s.size()) return npos;
  if (s[i] == '"') return skip_string(s, i);
  if (s[i] != '{' && s[i] != '[') {
    while (i < s.size() && s[i] != ',' && s[i] != '}' && s[i] != ']' && s[i] != ' ' && s[i] != '\n') ++i;
    return i;
  }
  size_t depth = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '"') {
      i = skip_string(s, i);
      if (i == npos) return npos;
      continue;
    }
    if (c == '{' || c == '[') ++depth;
    if ((c == '}' || c == ']') && --depth == 0) return i + 1;
    ++i;
  }
  return npos;
}

// Reads the object that opens at s[i], calling `member(key, member_begin,
// value_begin)` for each member; the callback reads the value and returns
// just past it (npos: not what it wanted). Returns just past the object, or
// npos when it is not one. A value is walked once, by whoever reads it.
template <class Member>
size_t read_object(std::string_view s, size_t i, Member member) {
  i = skip_space(s, i);
  if (i >= s.size() || s[i] != '{') return npos;
  i = skip_space(s, i + 1);
  if (i < s.size() && s[i] == '}') return i + 1;
  while (i < s.size()) {
    if (s[i] != '"') return npos;
    const size_t key_end = skip_string(s, i);
    if (key_end == npos) return npos;
    size_t v = skip_space(s, key_end);
    if (v >= s.size() || s[v] != ':') return npos;
    v = skip_space(s, v + 1);
    const size_t v_end = member(s.substr(i + 1, key_end - i - 2), i, v);
    if (v_end == npos || v_end <= v) return npos;
    i = skip_space(s, v_end);
    if (i < s.size() && s[i] == '}') return i + 1;
    if (i >= s.size() || s[i] != ',') return npos;
    i = skip_space(s, i + 1);
  }
  return npos;
}

// Reads the array that opens at s[i], calling `element(begin)` for each
// element, which returns just past it. Returns just past the array, or npos.
template <class Element>
size_t read_array(std::string_view s, size_t i, Element element) {
  i = skip_space(s, i);
  if (i >= s.size() || s[i] != '[') return npos;
  i = skip_space(s, i + 1);
  if (i < s.size() && s[i] == ']') return i + 1;
  while (i < s.size()) {
    const size_t end = element(i);
    if (end == npos || end <= i) return npos;
    i = skip_space(s, end);
    if (i < s.size() && s[i] == ']') return i + 1;
    if (i >= s.size() || s[i] != ',') return npos;
    i = skip_space(s, i + 1);
  }
  return npos;
}

// Calls `member(key, value text)` for each member of the object `s`, which
// is all of `s`; false when it is not one.
template <class Member>
bool each_member(std::string_view s, Member member) {
  const size_t end = read_object(s, 0, [&](std::string_view key, size_t, size_t v) {
    const size_t v_end = skip_value(s, v);
    if (v_end == npos || !member(key, s.substr(v, v_end - v))) return npos;
    return v_end;
  });
  return end != npos && skip_space(s, end) == s.size();
}

// The parts of one document's text, as views into it.
struct Outline {
  struct SectionParts {
    std::vector<std::string_view> fields;  // whole members, tasks aside
    std::vector<std::string_view> tasks;
  };
  std::vector<std::string_view> fields;  // whole members, sections aside
  std::vector<SectionParts> sections;
};

// One pass over the document's text: each task is walked once.
bool outline_of(std::string_view json, Outline& out) {
  // A member that is kept whole: its text, up to the end of its value.
  const auto keep = [&](std::vector<std::string_view>& into, size_t member_begin, size_t v) {
    const size_t end = skip_value(json, v);
    if (end != npos) into.push_back(json.substr(member_begin, end - member_begin));
    return end;
  };
  const auto read_task = [&](Outline::SectionParts& parts, size_t t) {
    const size_t end = skip_value(json, t);
    if (end != npos) parts.tasks.push_back(json.substr(t, end - t));
    return end;
  };
  const auto read_section = [&](size_t at) {
    Outline::SectionParts& parts = out.sections.emplace_back();
    bool has_tasks = false;
    const size_t end = read_object(json, at, [&](std::string_view key, size_t member_begin, size_t v) {
      if (key != "tasks") return keep(parts.fields, member_begin, v);
      has_tasks = true;
      return read_array(json, v, [&](size_t t) { return read_task(parts, t); });
    });
    return has_tasks ? end : npos;
  };
  bool has_sections = false;
  const size_t end = read_object(json, 0, [&](std::string_view key, size_t member_begin, size_t v) {
    if (key != "sections") return keep(out.fields, member_begin, v);
    has_sections = true;
    return read_array(json, v, read_section);
  });
  return end != npos && skip_space(json, end) == json.size() && has_sections;
}

uint64_t hash_of(const std::vector<std::string_view>& parts) {
  uint64_t h = parts.size();
  for (std::string_view part : parts) h = h * 1099511628211ULL ^ hash_of(part);
  return h;
}

std::string version_of(std::string_view json) {
  char text[40];
  std::snprintf(text, sizeof text, "%016llx%llx", static_cast<unsigned long long>(hash_of(json)),
                static_cast<unsigned long long>(json.size()));
  return text;
}

DocumentPrint print_of(std::string_view json, const Outline& outline) {
  DocumentPrint print;
  print.version = version_of(json);
  print.fields = hash_of(outline.fields);
  for (const Outline::SectionParts& section : outline.sections) {
    print.sections.push_back({hash_of(section.fields), print.tasks.size(), section.tasks.size()});
    for (std::string_view task : section.tasks) print.tasks.push_back(hash_of(task));
  }
  return print;
}

void append_object(std::string& out, const std::vector<std::string_view>& members) {
  out.push_back('{');
  for (size_t i = 0; i < members.size(); ++i) {
    if (i > 0) out.push_back(',');
    out += members[i];
  }
  out.push_back('}');
}


// The changes from `before` to the document `now` outlines, or "" when they
// are too many to be worth a patch.
std::string patch_entries(const DocumentPrint& before, const DocumentPrint& after, const Outline& now) {
  std::string out;
  size_t changes = 0;
  auto entry = [&](const std::string& path) {
    if (++changes > kMaxChanges) return false;
    if (!out.empty()) out.push_back(',');
    out += "[" + path + ",";
    return true;
  };
  if (before.fields != after.fields) {
    entry("[]");
    append_object(out, now.fields);
    out.push_back(']');
  }
  for (size_t s = 0; s < after.sections.size(); ++s) {
    const std::string section = std::to_string(s);
    if (before.sections[s].fields != after.sections[s].fields) {
      if (!entry("[" + section + "]")) return "";
      append_object(out, now.sections[s].fields);
      out.push_back(']');
    }
    const uint64_t* was = before.tasks.data() + before.sections[s].first_task;
    const uint64_t* is = after.tasks.data() + after.sections[s].first_task;
    const size_t was_count = before.sections[s].task_count;
    const size_t is_count = after.sections[s].task_count;
    if (was_count == is_count) {
      for (size_t t = 0; t < is_count; ++t) {
        if (was[t] == is[t]) continue;
        if (!entry("[" + section + "," + std::to_string(t) + "]")) return "";
        out += now.sections[s].tasks[t];
        out.push_back(']');
      }
      continue;
    }
    // Tasks added or removed (an append, a delete): one splice of the run
    // between what stayed the same at both ends.
    size_t head = 0;
    while (head < was_count && head < is_count && was[head] == is[head]) ++head;
    size_t tail = 0;
    while (tail < was_count - head && tail < is_count - head && was[was_count - 1 - tail] == is[is_count - 1 - tail])
      ++tail;
    const size_t removed = was_count - head - tail;
    const size_t added = is_count - head - tail;
    changes += added;  // each task sent counts
    if (!entry("[" + section + "," + std::to_string(head) + "," + std::to_string(removed) + "]")) return "";
    out.push_back('[');
    for (size_t t = head; t < head + added; ++t) {
      if (t > head) out.push_back(',');
      out += now.sections[s].tasks[t];
    }
    out += "]]";
  }
  return out;
}

// A task's keys in the order document_to_json writes them. In a whole
// document, a task with exactly these crosses as the array of its values:
// the keys were over a third of a large document's text.
constexpr std::string_view kTaskKeys[] = {"text", "completed", "line_number", "heading_path", "display_mode"};
constexpr size_t kHeadingPath = 3;

// The whole document as the page is sent it, after `prefix`: each task as a
// row of its values where it has the usual keys, and a heading path that is
// the previous task's as 0 instead (at 100,000 tasks, over a quarter of the
// text); the page gives it that task's.
std::string whole_document(std::string_view prefix, std::string_view json, const Outline& outline) {
  std::string out;
  out.reserve(prefix.size() + json.size() + 1);
  out += prefix;
  const char* copied = json.data();  // json up to here is in `out`
  std::string_view previous;         // the previous task's heading path, as text
  for (const Outline::SectionParts& section : outline.sections) {
    for (std::string_view task : section.tasks) {
      std::string_view values[std::size(kTaskKeys)];
      std::string_view path;
      size_t members = 0;
      bool row = true;
      each_member(task, [&](std::string_view key, std::string_view value) {
        if (key == "heading_path") path = value;
        if (members < std::size(kTaskKeys) && key == kTaskKeys[members])
          values[members] = value;
        else
          row = false;
        ++members;
        return true;
      });
      row = row && members == std::size(kTaskKeys);
      const bool same_path = !path.empty() && path == previous;
      if (!path.empty()) previous = path;
      out.append(copied, task.data());
      copied = task.data() + task.size();
      if (row) {
        out.push_back('[');
        for (size_t i = 0; i < std::size(kTaskKeys); ++i) {
          if (i > 0) out.push_back(',');
          if (i == kHeadingPath && same_path)
            out.push_back('0');
          else
            out += values[i];
        }
        out.push_back(']');
      } else if (same_path) {
        out.append(task.data(), path.data());
        out.push_back('0');
        out.append(path.data() + path.size(), copied);
      } else {
        out += task;
      }
    }
  }
  out.append(copied, json.data() + json.size());
  return out;
}

}  // namespace

std::string DocumentSync::encode(std::string_view have, std::string_view document_json,
                                 std::optional<RememberedText> source) {
  Outline now;
  const bool is_document = outline_of(document_json, now);
  std::lock_guard lock(mutex_);
  source_ = std::move(source);
  if (!is_document) {  // not ours to patch: whole, and the next one too
    sent_ = {};
    source_.reset();
    return "{\"v\":\"\",\"doc\":" + std::string(document_json) + "}";
  }
  DocumentPrint next = print_of(document_json, now);
  std::string reply;
  if (!have.empty() && have == sent_.version) {
    if (next.version == sent_.version) return "{\"v\":\"" + next.version + "\"}";
    if (sent_.sections.size() == next.sections.size()) {
      const std::string entries = patch_entries(sent_, next, now);
      if (!entries.empty())
        reply = "{\"v\":\"" + next.version + "\",\"base\":\"" + sent_.version + "\",\"set\":[" + entries + "]}";
    }
  }
  if (reply.empty()) {
    reply = whole_document("{\"v\":\"" + next.version + "\",\"doc\":", document_json, now);
    reply.push_back('}');
  }
  sent_ = std::move(next);
  return reply;
}

std::optional<HeldDocument> DocumentSync::unchanged_since(std::string_view have, const RememberedText& source) {
  std::lock_guard lock(mutex_);
  if (have.empty() || have != sent_.version || !source_ || source_->print != source.print ||
      source_->path.lexically_normal() != source.path.lexically_normal())
    return std::nullopt;
  HeldDocument held{"{\"v\":\"" + sent_.version + "\"}", {}};
  held.task_counts.reserve(sent_.sections.size());
  for (const DocumentPrint::SectionPrint& section : sent_.sections) held.task_counts.push_back(section.task_count);
  return held;
}

void DocumentSync::forget() {
  std::lock_guard lock(mutex_);
  sent_ = {};
  source_.reset();
}

}  // namespace velto
