// The leading markers of task lines, as the editing commands read them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velto {

// The line with its tick box flipped ("[ ] " <-> "[x] ", "- [ ] " <-> "- [x] ";
// "[X] " unticks too), or nothing when the line does not start with a box.
// The box must stand at the very start: an indented box is left alone.
std::optional<std::string> toggled_line(std::string_view line);

// The marker an edit in "preserve" mode keeps from the old line: a box (ticked
// boxes always as "[x] "), a star bullet, a "#" to "###" heading, a number with
// its dot and the one white space after it, or a "- " note; empty otherwise.
std::string preserved_marker(std::string_view old_line);

}  // namespace velto
