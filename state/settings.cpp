#include "state/settings.h"

#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "state/state_file.h"
#include "state/state_json.h"

namespace velto {
namespace {

constexpr size_t kMaxRecentFiles = 10;

// Under the state lock: `edit` works on a copy of the record; only when it
// succeeds does the copy become the record, which is then saved (a failed
// save is ignored: the change stays in memory and the next save carries it).
template <class Edit>
Result<AppStateData> change_and_save(AppState& app, Edit edit) {
  auto lock = app.lock_data();
  if (!lock) return fail(lock.error());
  AppStateData next = lock->data();
  if (Status st = edit(next); !st) return fail(st.error());
  lock->commit(AppStateData(next));
  (void)save_state_file(app.data_dir, next);
  return next;
}

// Decimal digits with an optional leading "+", at most `max`.
std::optional<uint64_t> parse_unsigned(std::string_view text, uint64_t max) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value > max) return std::nullopt;
  return value;
}

// True when `text` is a plain decimal number: optional sign, digits with an
// optional fraction (or a fraction alone), optional exponent. No blanks, no
// words such as "inf" or "nan", no hexadecimal.
bool is_decimal_number(std::string_view text) {
  size_t i = 0;
  auto digits = [&] {
    size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i - start;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t mantissa = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == text.size();
}

// A finite double, or nothing: JSON has no form for infinity or NaN, and a
// state file holding one could not be read back.
std::optional<double> parse_finite_double(const std::string& text) {
  if (!is_decimal_number(text)) return std::nullopt;
  std::string_view digits = text;
  if (digits.starts_with('+')) digits.remove_prefix(1);  // from_chars takes no "+"
  double value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Either past the largest double (refused below) or below the smallest,
    // which rounds to zero. strtod tells the two apart; the "C" locale keeps
    // the decimal point a point whatever the user's locale.
    static locale_t c_locale = ::newlocale(LC_ALL_MASK, "C", nullptr);
    value = ::strtod_l(text.c_str(), nullptr, c_locale);
  } else if (ec != std::errc() || end != digits.data() + digits.size()) {
    return std::nullopt;
  }
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

Status apply_setting(AppStateData& d, const std::string& key, const std::string& value) {
  auto store_text = [&](std::string& field) -> Status {
    if (Status fits = check_setting_text(value); !fits) return fits;
    field = value;
    return {};
  };
  if (key == "theme") {
    if (value != "system" && value != "dark" && value != "light") return fail("bad theme");
    d.theme = value;
  } else if (key == "pinned" || key == "expanded" || key == "auto_hide" || key == "show_counter") {
    if (value != "true" && value != "false") return fail("bad bool");
    bool& field = key == "pinned" ? d.pinned : key == "expanded" ? d.expanded : key == "auto_hide" ? d.auto_hide : d.show_counter;
    field = value == "true";
  } else if (key == "opacity") {
    auto v = parse_unsigned(value, std::numeric_limits<uint8_t>::max());
    if (!v) return fail("bad u8");
    d.opacity = static_cast<uint8_t>(*v);
  } else if (key == "monitor_index") {
    auto v = parse_unsigned(value, std::numeric_limits<uint64_t>::max());
    if (!v) return fail("bad index");
    d.monitor_index = *v;
  } else if (key == "autohide_delay" || key == "autoscroll_value") {
    auto v = parse_finite_double(value);
    if (!v) return fail("bad f64");
    (key == "autohide_delay" ? d.autohide_delay : d.autoscroll_value) = *v;
  } else if (key == "banner_width_pct") {
    auto v = parse_unsigned(value, std::numeric_limits<uint32_t>::max());
    if (!v) return fail("bad u32");
    d.banner_width_pct = static_cast<uint32_t>(*v);
  } else if (key == "font_size") {
    return store_text(d.font_size);
  } else if (key == "edit_task_mode") {
    return store_text(d.edit_task_mode);
  } else if (key == "autoscroll_unit") {
    return store_text(d.autoscroll_unit);
  } else if (key == "banner_position") {
    return store_text(d.banner_position);
  } else if (key == "shortcut_next_task") {
    return store_text(d.shortcut_next_task);
  } else {
    return fail("unknown setting: " + key);
  }
  return {};
}

}  // namespace

Status check_setting_text(const std::string& text) {
  if (text.size() > kMaxSettingText) return fail("bad text");
  return {};
}

Result<AppStateData> cmd_get_state(AppState& app) {
  auto lock = app.lock_data();
  if (!lock) return fail(lock.error());
  return lock->data();
}

Result<AppStateData> cmd_update_setting(AppState& app, const std::string& key, const std::string& value) {
  return change_and_save(app, [&](AppStateData& d) { return apply_setting(d, key, to_valid_utf8(value)); });
}

Result<AppStateData> cmd_push_recent_file(AppState& app, const std::string& file_path) {
  return change_and_save(app, [&](AppStateData& d) {
    std::string path = to_valid_utf8(file_path);
    std::erase(d.recent_files, path);
    d.recent_files.insert(d.recent_files.begin(), std::move(path));
    if (d.recent_files.size() > kMaxRecentFiles) d.recent_files.resize(kMaxRecentFiles);
    return Status{};
  });
}

Status store_shortcut_next_task(AppState& app, const std::string& text) {
  auto lock = app.lock_data();
  if (!lock) return fail(lock.error());
  std::string stored = to_valid_utf8(text);
  if (Status fits = check_setting_text(stored); !fits) return fits;
  AppStateData next = lock->data();
  next.shortcut_next_task = std::move(stored);
  lock->commit(std::move(next));
  return save_state_file(app.data_dir, lock->data());
}

}  // namespace velto
