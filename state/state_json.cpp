#include "state/state_json.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>

#include <nlohmann/json.hpp>

#include "base/file_io.h"
#include "document/json_text.h"

namespace velto {
namespace {

// ---------------------------------------------------------------- writing

// Length of the well-formed UTF-8 sequence at s[i], or 0 when it is not one.
size_t utf8_sequence_length(std::string_view s, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b = byte(i);
  if (b < 0x80) return 1;
  size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
  if (n == 0 || b > 0xF4 || i + n > s.size()) return 0;
  unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
  if (b == 0xE0) lo = 0xA0;            // overlong
  if (b == 0xED) hi = 0x9F;            // surrogates
  if (b == 0xF0) lo = 0x90;            // overlong
  if (b == 0xF4) hi = 0x8F;            // past U+10FFFF
  if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
  for (size_t k = 2; k < n; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  return n;
}

// The same text with every byte that is not part of well-formed UTF-8
// replaced by U+FFFD.
std::string to_valid_utf8(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    size_t n = utf8_sequence_length(s, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      n = 1;
    } else {
      out.append(s.substr(i, n));
    }
    i += n;
  }
  return out;
}

// Appends `s` as a JSON string. Text that is not UTF-8 is mended and clears
// `clean`.
void append_string(std::string& out, std::string_view s, bool& clean) {
  if (is_valid_utf8(s)) return append_json_string(out, s);
  clean = false;
  append_json_string(out, to_valid_utf8(s));
}

// Shortest text that reads back to the same double; always marked as a
// float ("2.0", not "2"). Non-finite values have no JSON form: null, and
// `clean` cleared.
void append_double(std::string& out, double v, bool& clean) {
  if (!std::isfinite(v)) {
    out += "null";
    clean = false;
    return;
  }
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  std::string_view text(buf, r.ptr - buf);
  out += text;
  if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

// Both forms share one walk over the fields: `pretty` switches between the
// state file's layout and the compact reply.
std::string write_state(const AppStateData& d, bool pretty, bool& clean) {
  std::string out;
  out.reserve(512);
  bool first = true;
  auto key = [&](const char* name) {
    if (!first) out += ',';
    first = false;
    if (pretty) out += "\n  ";
    out += '"';
    out += name;
    out += pretty ? "\": " : "\":";
  };
  out += '{';
  key("current_section"), append_json_uint(out, d.current_section);
  key("current_task"), append_json_uint(out, d.current_task);
  key("theme"), append_string(out, d.theme, clean);
  key("auto_hide"), append_json_bool(out, d.auto_hide);
  key("monitor_index"), append_json_uint(out, d.monitor_index);
  key("expanded"), append_json_bool(out, d.expanded);
  key("pinned"), append_json_bool(out, d.pinned);
  key("opacity"), append_json_uint(out, d.opacity);
  key("show_counter"), append_json_bool(out, d.show_counter);
  key("autohide_delay"), append_double(out, d.autohide_delay, clean);
  key("autoscroll_value"), append_double(out, d.autoscroll_value, clean);
  key("autoscroll_unit"), append_string(out, d.autoscroll_unit, clean);
  key("banner_position"), append_string(out, d.banner_position, clean);
  key("banner_width_pct"), append_json_uint(out, d.banner_width_pct);
  key("font_size"), append_string(out, d.font_size, clean);
  key("shortcut_next_task"), append_string(out, d.shortcut_next_task, clean);
  key("edit_task_mode"), append_string(out, d.edit_task_mode, clean);
  key("recent_files");
  out += '[';
  for (size_t i = 0; i < d.recent_files.size(); ++i) {
    if (i > 0) out += ',';
    if (pretty) out += "\n    ";
    append_string(out, d.recent_files[i], clean);
  }
  if (pretty && !d.recent_files.empty()) out += "\n  ";
  out += ']';
  if (pretty) out += '\n';
  out += '}';
  return out;
}

// ---------------------------------------------------------------- reading

// Deeper than any state file we write; stops hostile nesting early.
constexpr size_t kMaxDepth = 128;

enum class Kind { u64, u8, u32, f64, boolean, text, list };

struct FieldRule {
  const char* name;
  Kind kind;
  bool required;
};

// Indexed like AppStateData's fields.
constexpr std::array<FieldRule, 18> kFields{{
    {"current_section", Kind::u64, true},
    {"current_task", Kind::u64, true},
    {"theme", Kind::text, true},
    {"auto_hide", Kind::boolean, true},
    {"monitor_index", Kind::u64, true},
    {"expanded", Kind::boolean, true},
    {"pinned", Kind::boolean, true},
    {"opacity", Kind::u8, true},
    {"show_counter", Kind::boolean, true},
    {"autohide_delay", Kind::f64, true},
    {"autoscroll_value", Kind::f64, false},
    {"autoscroll_unit", Kind::text, false},
    {"banner_position", Kind::text, false},
    {"banner_width_pct", Kind::u32, false},
    {"font_size", Kind::text, false},
    {"shortcut_next_task", Kind::text, false},
    {"edit_task_mode", Kind::text, false},
    {"recent_files", Kind::list, false},
}};

const char* kind_name(Kind k) {
  switch (k) {
    case Kind::u64: return "u64";
    case Kind::u8: return "u8";
    case Kind::u32: return "u32";
    case Kind::f64: return "f64";
    case Kind::boolean: return "a boolean";
    case Kind::text: return "a string";
    case Kind::list: return "a sequence";
  }
  return "";
}

uint64_t max_of(Kind k) {
  switch (k) {
    case Kind::u8: return std::numeric_limits<uint8_t>::max();
    case Kind::u32: return std::numeric_limits<uint32_t>::max();
    default: return std::numeric_limits<uint64_t>::max();
  }
}

// A parser's reason may quote the offending bytes: keep it one short line
// of well-formed text.
std::string tidy_reason(std::string_view reason) {
  constexpr size_t kMaxLength = 300;
  std::string out = to_valid_utf8(reason.substr(0, kMaxLength));
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  if (reason.size() > kMaxLength) out += "...";
  return out;
}

// The SAX events of one state file. Depth 1 is the top-level object; the
// value of an unknown key is walked over, not kept.
class StateReader : public nlohmann::json_sax<nlohmann::json> {
 public:
  AppStateData data;
  std::string error;

  bool null() override { return scalar("null", [&](const FieldRule& r) { return wrong_type("null", r); }); }

  bool boolean(bool v) override {
    return scalar("a boolean", [&](const FieldRule& r) {
      if (r.kind != Kind::boolean) return wrong_type("a boolean", r);
      bool_field(field_) = v;
      return true;
    });
  }

  bool number_integer(number_integer_t v) override {
    // Only a leading minus makes the lexer call this: "-0" is the one
    // value an unsigned field may take.
    return scalar("an integer", [&](const FieldRule& r) {
      if (r.kind == Kind::f64) return set_double(static_cast<double>(v));
      if (r.kind == Kind::u64 || r.kind == Kind::u8 || r.kind == Kind::u32) {
        if (v < 0) return fail_with("invalid value: " + std::to_string(v) + ", expected " + kind_name(r.kind) + " for `" + r.name + "`");
        return set_unsigned(0);
      }
      return wrong_type("an integer", r);
    });
  }

  bool number_unsigned(number_unsigned_t v) override {
    return scalar("an integer", [&](const FieldRule& r) {
      if (r.kind == Kind::f64) return set_double(static_cast<double>(v));
      if (r.kind == Kind::u64 || r.kind == Kind::u8 || r.kind == Kind::u32) return set_unsigned(v);
      return wrong_type("an integer", r);
    });
  }

  bool number_float(number_float_t v, const string_t&) override {
    return scalar("a floating-point number", [&](const FieldRule& r) {
      if (r.kind == Kind::f64) return set_double(v);
      return wrong_type("a floating-point number", r);
    });
  }

  bool string(string_t& v) override {
    if (in_recent_) {
      if (depth_ == 2) data.recent_files.push_back(std::move(v));
      return true;
    }
    return scalar("a string", [&](const FieldRule& r) {
      if (r.kind != Kind::text) return wrong_type("a string", r);
      text_field(field_) = std::move(v);
      return true;
    });
  }

  bool binary(binary_t&) override { return fail_with("unexpected binary value"); }

  bool start_object(std::size_t) override {
    if (depth_ == 1 && field_ >= 0) return wrong_type("a map", kFields[field_]);
    if (in_recent_ && depth_ == 2) return fail_with("invalid type: a map, expected a string in `recent_files`");
    return enter();
  }

  bool key(string_t& k) override {
    if (depth_ != 1) return true;
    if (!keys_.insert(k).second) return fail_with("duplicate field `" + tidy_reason(k) + "`");
    field_ = -1;
    for (size_t i = 0; i < kFields.size(); ++i)
      if (k == kFields[i].name) field_ = static_cast<int>(i);
    if (field_ >= 0) seen_[field_] = true;
    return true;
  }

  bool end_object() override {
    --depth_;
    if (depth_ == 0) return finish();
    if (depth_ == 1) field_ = -1;
    return true;
  }

  bool start_array(std::size_t) override {
    if (depth_ == 0) return fail_with("invalid type: a sequence, expected an object");
    if (depth_ == 1 && field_ >= 0) {
      if (kFields[field_].kind != Kind::list) return wrong_type("a sequence", kFields[field_]);
      in_recent_ = true;
      data.recent_files.clear();
    } else if (in_recent_ && depth_ == 2) {
      return fail_with("invalid type: a sequence, expected a string in `recent_files`");
    }
    return enter();
  }

  bool end_array() override {
    --depth_;
    if (depth_ == 1) {
      in_recent_ = false;
      field_ = -1;
    }
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    std::string_view what = e.what();
    // "[json.exception.parse_error.101] parse error at ..." -> "parse error at ..."
    if (auto close = what.find("] "); what.starts_with("[json.exception.") && close != std::string_view::npos)
      what.remove_prefix(close + 2);
    return fail_with(tidy_reason(what));
  }

 private:
  size_t depth_ = 0;
  int field_ = -1;  // the known key whose value comes next at depth 1
  bool in_recent_ = false;
  std::array<bool, kFields.size()> seen_{};
  std::set<std::string> keys_;

  bool fail_with(std::string reason) {
    if (error.empty()) error = std::move(reason);
    return false;
  }

  bool wrong_type(const std::string& got, const FieldRule& r) {
    return fail_with("invalid type: " + got + ", expected " + kind_name(r.kind) + " for `" + r.name + "`");
  }

  bool enter() {
    if (++depth_ > kMaxDepth) return fail_with("nesting deeper than " + std::to_string(kMaxDepth) + " levels");
    return true;
  }

  // A scalar at the top level is no state file; inside an unknown key's
  // value it is skipped; at depth 1 under a known key it is stored.
  template <class Store>
  bool scalar(const char* what, Store store) {
    if (depth_ == 0) return fail_with(std::string("invalid type: ") + what + ", expected an object");
    if (in_recent_ && depth_ == 2) return fail_with(std::string("invalid type: ") + what + ", expected a string in `recent_files`");
    if (depth_ != 1 || field_ < 0) return true;
    bool ok = store(kFields[field_]);
    field_ = -1;
    return ok;
  }

  bool set_unsigned(uint64_t v) {
    const FieldRule& r = kFields[field_];
    if (v > max_of(r.kind))
      return fail_with("invalid value: " + std::to_string(v) + ", expected " + kind_name(r.kind) + " for `" + r.name + "`");
    switch (field_) {
      case 0: data.current_section = v; break;
      case 1: data.current_task = v; break;
      case 4: data.monitor_index = v; break;
      case 7: data.opacity = static_cast<uint8_t>(v); break;
      case 13: data.banner_width_pct = static_cast<uint32_t>(v); break;
    }
    return true;
  }

  bool set_double(double v) {
    if (!std::isfinite(v)) return fail_with(std::string("number out of range for `") + kFields[field_].name + "`");
    (field_ == 9 ? data.autohide_delay : data.autoscroll_value) = v;
    return true;
  }

  bool& bool_field(int f) {
    switch (f) {
      case 3: return data.auto_hide;
      case 5: return data.expanded;
      case 6: return data.pinned;
      default: return data.show_counter;
    }
  }

  std::string& text_field(int f) {
    switch (f) {
      case 2: return data.theme;
      case 11: return data.autoscroll_unit;
      case 12: return data.banner_position;
      case 14: return data.font_size;
      case 15: return data.shortcut_next_task;
      default: return data.edit_task_mode;
    }
  }

  // Absent optional keys keep their missing-key defaults, which `parse_state_json` set up front.
  bool finish() {
    for (size_t i = 0; i < kFields.size(); ++i)
      if (kFields[i].required && !seen_[i]) return fail_with(std::string("missing field `") + kFields[i].name + "`");
    return true;
  }
};

}  // namespace

std::string default_autoscroll_unit() { return "s"; }
std::string default_position() { return "top-center"; }
std::string default_font_size() { return "md"; }
std::string default_shortcut_next() { return "Cmd+Alt+Shift+N"; }
std::string default_edit_mode() { return "preserve"; }

std::string state_to_json(const AppStateData& data) {
  bool clean = true;
  return write_state(data, false, clean);
}

Result<std::string> state_to_pretty_json(const AppStateData& data) {
  bool clean = true;
  std::string text = write_state(data, true, clean);
  if (!clean) return fail("a text is not valid UTF-8 or a number is not finite");
  return text;
}

Result<AppStateData> parse_state_json(std::string_view text) {
  StateReader reader;
  // The optional keys start at their missing-key defaults; the required ones
  // are always overwritten.
  reader.data.autoscroll_value = 0.5;
  reader.data.autoscroll_unit = default_autoscroll_unit();
  reader.data.banner_position = default_position();
  reader.data.banner_width_pct = 35;
  reader.data.font_size = default_font_size();
  reader.data.shortcut_next_task = default_shortcut_next();
  reader.data.edit_task_mode = default_edit_mode();
  reader.data.recent_files.clear();
  bool ok = nlohmann::json::sax_parse(text, &reader, nlohmann::json::input_format_t::json, /*strict=*/true);
  if (!ok) return fail(reader.error.empty() ? std::string("unreadable JSON") : reader.error);
  return std::move(reader.data);
}

}  // namespace velto
