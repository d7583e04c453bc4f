// Pieces of compact JSON text, for the hand-written writers of replies that
// are built on every command and must come out byte for byte the same.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velto {

// Appends `text` as a JSON string: '"' and '\' and the control characters
// escaped (\b \f \n \r \t, others as \u00xx), everything else, non-ASCII
// UTF-8 and "/" included, copied as it is.
void append_json_string(std::string& out, std::string_view text);

void append_json_uint(std::string& out, uint64_t value);

inline void append_json_bool(std::string& out, bool value) { out += value ? "true" : "false"; }

}  // namespace velto
