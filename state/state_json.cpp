#include "state/state_json.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>
#include <type_traits>
#include <variant>

#include <nlohmann/json.hpp>

#include "base/file_io.h"
#include "document/json_text.h"

namespace velto {
namespace {

// ------------------------------------------------------------- the fields

template <class T>
using Member = T AppStateData::*;
using AnyMember = std::variant<Member<uint64_t>, Member<uint8_t>, Member<uint32_t>, Member<double>, Member<bool>,
                               Member<std::string>, Member<std::vector<std::string>>>;

template <class M>
struct member_type;
template <class T>
struct member_type<T AppStateData::*> {
  using type = T;
};
template <class M>
using member_type_t = typename member_type<M>::type;

struct Field {
  const char* name;
  AnyMember member;
  bool required;  // a file without it is unusable; the others have missing-key defaults
};

// The one list of the record's keys, in the order of the file and the replies.
const std::array<Field, 18> kFields{{
    {"current_section", &AppStateData::current_section, true},
    {"current_task", &AppStateData::current_task, true},
    {"theme", &AppStateData::theme, true},
    {"auto_hide", &AppStateData::auto_hide, true},
    {"monitor_index", &AppStateData::monitor_index, true},
    {"expanded", &AppStateData::expanded, true},
    {"pinned", &AppStateData::pinned, true},
    {"opacity", &AppStateData::opacity, true},
    {"show_counter", &AppStateData::show_counter, true},
    {"autohide_delay", &AppStateData::autohide_delay, true},
    {"autoscroll_value", &AppStateData::autoscroll_value, false},
    {"autoscroll_unit", &AppStateData::autoscroll_unit, false},
    {"banner_position", &AppStateData::banner_position, false},
    {"banner_width_pct", &AppStateData::banner_width_pct, false},
    {"font_size", &AppStateData::font_size, false},
    {"shortcut_next_task", &AppStateData::shortcut_next_task, false},
    {"edit_task_mode", &AppStateData::edit_task_mode, false},
    {"recent_files", &AppStateData::recent_files, false},
}};

// What a field holds, as the reader's reasons name it.
template <class T>
const char* type_name() {
  if constexpr (std::is_same_v<T, uint64_t>) return "u64";
  else if constexpr (std::is_same_v<T, uint8_t>) return "u8";
  else if constexpr (std::is_same_v<T, uint32_t>) return "u32";
  else if constexpr (std::is_same_v<T, double>) return "f64";
  else if constexpr (std::is_same_v<T, bool>) return "a boolean";
  else if constexpr (std::is_same_v<T, std::string>) return "a string";
  else return "a sequence";
}

template <class T>
constexpr bool is_unsigned_field = std::is_integral_v<T> && !std::is_same_v<T, bool>;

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
  out += '{';
  for (const Field& field : kFields) {
    if (out.size() > 1) out += ',';
    if (pretty) out += "\n  ";
    out += '"';
    out += field.name;
    out += pretty ? "\": " : "\":";
    std::visit(
        [&](auto member) {
          const auto& value = d.*member;
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, bool>) {
            append_json_bool(out, value);
          } else if constexpr (is_unsigned_field<T>) {
            append_json_uint(out, value);
          } else if constexpr (std::is_same_v<T, double>) {
            append_double(out, value, clean);
          } else if constexpr (std::is_same_v<T, std::string>) {
            append_string(out, value, clean);
          } else {
            out += '[';
            for (size_t i = 0; i < value.size(); ++i) {
              if (i > 0) out += ',';
              if (pretty) out += "\n    ";
              append_string(out, value[i], clean);
            }
            if (pretty && !value.empty()) out += "\n  ";
            out += ']';
          }
        },
        field.member);
  }
  if (pretty) out += '\n';
  out += '}';
  return out;
}

// ---------------------------------------------------------------- reading

// Deeper than any state file we write; stops hostile nesting early.
constexpr size_t kMaxDepth = 128;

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

  bool null() override {
    return scalar("null", [&](auto member) { return wrong_type<member_type_t<decltype(member)>>("null"); });
  }

  bool boolean(bool v) override {
    return scalar("a boolean", [&](auto member) {
      using T = member_type_t<decltype(member)>;
      if constexpr (std::is_same_v<T, bool>) return store(member, v);
      else return wrong_type<T>("a boolean");
    });
  }

  // The lexer calls this only for a leading minus; "-0" is the one such
  // value an unsigned field takes.
  bool number_integer(number_integer_t v) override {
    if (v == 0) return number_unsigned(0);
    return scalar("an integer", [&](auto member) {
      using T = member_type_t<decltype(member)>;
      if constexpr (std::is_same_v<T, double>) return store(member, static_cast<double>(v));
      else if constexpr (is_unsigned_field<T>) return out_of_range<T>(std::to_string(v));
      else return wrong_type<T>("an integer");
    });
  }

  bool number_unsigned(number_unsigned_t v) override {
    return scalar("an integer", [&](auto member) {
      using T = member_type_t<decltype(member)>;
      if constexpr (std::is_same_v<T, double>) {
        return store(member, static_cast<double>(v));
      } else if constexpr (is_unsigned_field<T>) {
        if (v > std::numeric_limits<T>::max()) return out_of_range<T>(std::to_string(v));
        return store(member, static_cast<T>(v));
      } else {
        return wrong_type<T>("an integer");
      }
    });
  }

  // Integers past 64 bits arrive here too, and are refused for the
  // unsigned fields.
  bool number_float(number_float_t v, const string_t&) override {
    return scalar("a floating-point number", [&](auto member) {
      using T = member_type_t<decltype(member)>;
      if constexpr (std::is_same_v<T, double>) {
        if (!std::isfinite(v)) return out_of_range<T>("a number");
        return store(member, v);
      } else {
        return wrong_type<T>("a floating-point number");
      }
    });
  }

  bool string(string_t& v) override {
    if (in_list_ && depth_ == 2) {
      data.recent_files.push_back(std::move(v));
      return true;
    }
    return scalar("a string", [&](auto member) {
      using T = member_type_t<decltype(member)>;
      if constexpr (std::is_same_v<T, std::string>) return store(member, std::move(v));
      else return wrong_type<T>("a string");
    });
  }

  bool binary(binary_t&) override { return fail_with("unexpected binary value"); }

  bool start_object(std::size_t) override {
    if (in_list_ && depth_ == 2) return fail_with("invalid type: a map, expected a string in `recent_files`");
    if (depth_ == 1 && field_) return wrong_type_here("a map");
    return enter();
  }

  bool key(string_t& k) override {
    if (depth_ != 1) return true;
    if (!keys_.insert(k).second) return fail_with("duplicate field `" + tidy_reason(k) + "`");
    field_ = nullptr;
    for (const Field& f : kFields)
      if (k == f.name) field_ = &f;
    return true;
  }

  bool end_object() override {
    if (--depth_ == 0) return finish();
    return true;
  }

  bool start_array(std::size_t) override {
    if (depth_ == 0) return fail_with("invalid type: a sequence, expected an object");
    if (in_list_ && depth_ == 2) return fail_with("invalid type: a sequence, expected a string in `recent_files`");
    if (depth_ == 1 && field_) {
      if (!std::holds_alternative<Member<std::vector<std::string>>>(field_->member)) return wrong_type_here("a sequence");
      in_list_ = true;
      field_ = nullptr;
    }
    return enter();
  }

  bool end_array() override {
    if (--depth_ == 1) in_list_ = false;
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
  const Field* field_ = nullptr;  // the known key whose value comes next, at depth 1
  bool in_list_ = false;          // inside the `recent_files` list
  std::set<std::string> keys_;

  bool fail_with(std::string reason) {
    if (error.empty()) error = std::move(reason);
    return false;
  }

  template <class M, class V>
  bool store(M member, V&& value) {
    data.*member = std::forward<V>(value);
    return true;
  }

  template <class T>
  bool wrong_type(const char* got) {
    return fail_with(std::string("invalid type: ") + got + ", expected " + type_name<T>() + " for `" + field_->name + "`");
  }

  bool wrong_type_here(const char* got) {
    return std::visit([&](auto member) { return wrong_type<member_type_t<decltype(member)>>(got); }, field_->member);
  }

  template <class T>
  bool out_of_range(const std::string& value) {
    return fail_with("invalid value: " + value + ", out of range for " + type_name<T>() + " `" + field_->name + "`");
  }

  bool enter() {
    if (++depth_ > kMaxDepth) return fail_with("nesting deeper than " + std::to_string(kMaxDepth) + " levels");
    return true;
  }

  // A scalar at the top level is no state file, and one inside the list must
  // be a path; inside an unknown key's value it is skipped; at depth 1 under
  // a known key `check_and_store` takes it.
  template <class CheckAndStore>
  bool scalar(const char* what, CheckAndStore check_and_store) {
    if (depth_ == 0) return fail_with(std::string("invalid type: ") + what + ", expected an object");
    if (in_list_ && depth_ == 2)
      return fail_with(std::string("invalid type: ") + what + ", expected a string in `recent_files`");
    if (depth_ != 1 || !field_) return true;
    bool ok = std::visit(check_and_store, field_->member);
    field_ = nullptr;
    return ok;
  }

  // Absent optional keys keep the missing-key defaults that
  // `parse_state_json` put in place before reading.
  bool finish() {
    for (const Field& f : kFields)
      if (f.required && !keys_.contains(f.name)) return fail_with(std::string("missing field `") + f.name + "`");
    return true;
  }
};

}  // namespace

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
