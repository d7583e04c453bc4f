// The JSON forms of AppStateData: compact for command replies, pretty for
// state.json, and the strict reader of state.json.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "state/app_state.h"

namespace velto {

// Defaults for keys missing from an otherwise valid state file. The fresh
// record differs in one: its shortcut is "Ctrl+Alt+Shift+N".
std::string default_autoscroll_unit();
std::string default_position();
std::string default_font_size();
std::string default_shortcut_next();
std::string default_edit_mode();

// `text` with every byte that is not part of well-formed UTF-8 replaced by
// U+FFFD. JSON cannot carry such bytes, so a text stored in the record is
// mended on the way in and memory, replies and the file agree.
std::string to_valid_utf8(std::string_view text);

// Compact, keys in declared order; the reply of every state command.
// Never fails: bytes that are not UTF-8 become U+FFFD.
std::string state_to_json(const AppStateData& data);

// The state file's text: one key per line, two-space indent, `recent_files`
// one path a line, no line break after the closing brace. Fails (reason only,
// no prefix) on text that is not UTF-8 or a non-finite number, which would
// make a file that cannot be read back.
Result<std::string> state_to_pretty_json(const AppStateData& data);

// Strict reader: keys in any order, unknown keys ignored; a duplicate key, a
// missing required key, a wrong type, a number out of its field's range,
// anything after the object, or nesting deeper than a small limit fails with
// the reason (no prefix). Absent optional keys take their missing-key default.
Result<AppStateData> parse_state_json(std::string_view text);

}  // namespace velto
