#include "host/document_sync.h"

#include <cstdio>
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

// Just past the string that opens at s[i], or npos.
size_t skip_string(std::string_view s, size_t i) {
  for (++i; i < s.size(); ++i) {
    if (s[i] == '\\') {
      ++i;
    } else if (s[i] == '"') {
      return i + 1;
    }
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

// Calls `member(key, whole member text, value text)` for each member of the
// object s[begin, end); false when it is not one.
template <class Member>
bool each_member(std::string_view s, Member member) {
  size_t i = skip_space(s, 0);
  if (i >= s.size() || s[i] != '{') return false;
  i = skip_space(s, i + 1);
  if (i < s.size() && s[i] == '}') return skip_space(s, i + 1) == s.size();
  while (i < s.size()) {
    if (s[i] != '"') return false;
    const size_t key_end = skip_string(s, i);
    if (key_end == npos) return false;
    size_t v = skip_space(s, key_end);
    if (v >= s.size() || s[v] != ':') return false;
    v = skip_space(s, v + 1);
    const size_t v_end = skip_value(s, v);
    if (v_end == npos || v_end == v) return false;
    if (!member(s.substr(i + 1, key_end - i - 2), s.substr(i, v_end - i), s.substr(v, v_end - v))) return false;
    i = skip_space(s, v_end);
    if (i < s.size() && s[i] == '}') return skip_space(s, i + 1) == s.size();
    if (i >= s.size() || s[i] != ',') return false;
    i = skip_space(s, i + 1);
  }
  return false;
}

// Calls `element(text)` for each element of the array `s`.
template <class Element>
bool each_element(std::string_view s, Element element) {
  size_t i = skip_space(s, 0);
  if (i >= s.size() || s[i] != '[') return false;
  i = skip_space(s, i + 1);
  if (i < s.size() && s[i] == ']') return skip_space(s, i + 1) == s.size();
  while (i < s.size()) {
    const size_t end = skip_value(s, i);
    if (end == npos || end == i) return false;
    if (!element(s.substr(i, end - i))) return false;
    i = skip_space(s, end);
    if (i < s.size() && s[i] == ']') return skip_space(s, i + 1) == s.size();
    if (i >= s.size() || s[i] != ',') return false;
    i = skip_space(s, i + 1);
  }
  return false;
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

bool outline_of(std::string_view json, Outline& out) {
  bool has_sections = false;
  const bool ok = each_member(json, [&](std::string_view key, std::string_view whole, std::string_view value) {
    if (key != "sections") {
      out.fields.push_back(whole);
      return true;
    }
    has_sections = true;
    return each_element(value, [&](std::string_view section) {
      Outline::SectionParts& parts = out.sections.emplace_back();
      bool has_tasks = false;
      return each_member(section,
                         [&](std::string_view k, std::string_view w, std::string_view v) {
                           if (k != "tasks") {
                             parts.fields.push_back(w);
                             return true;
                           }
                           has_tasks = true;
                           return each_element(v, [&](std::string_view task) {
                             parts.tasks.push_back(task);
                             return true;
                           });
                         }) &&
             has_tasks;
    });
  });
  return ok && has_sections;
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

// The whole document as the page is sent it: a task whose heading path is
// the previous task's says 0 instead (at 100,000 tasks, over a quarter of
// the text), and the page gives it that task's. The keys keep their order.
std::string whole_document(std::string_view json, const Outline& outline) {
  std::string out;
  out.reserve(json.size());
  const char* copied = json.data();  // json up to here is in `out`
  std::string_view previous;         // the previous task's heading path, as text
  for (const Outline::SectionParts& section : outline.sections) {
    for (std::string_view task : section.tasks) {
      std::string_view path;
      each_member(task, [&](std::string_view key, std::string_view, std::string_view value) {
        if (key == "heading_path") path = value;
        return path.empty();
      });
      if (path.empty() || path == "0") continue;
      if (path != previous) {
        previous = path;
        continue;
      }
      out.append(copied, path.data());
      out.push_back('0');
      copied = path.data() + path.size();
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
    const std::string doc = whole_document(document_json, now);
    reply.reserve(doc.size() + 48);
    reply = "{\"v\":\"" + next.version + "\",\"doc\":";
    reply += doc;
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
