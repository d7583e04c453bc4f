// Where `cmd_append_task` puts a new task line.
#pragma once

#include <cstddef>
#include <string_view>

#include "document/document.h"

namespace velto {

// The line after which a task appended to the section named `section` goes:
// the section's last box, bullet or note line (numbered steps do not count),
// else its heading, else line 0 (also when `section` is empty or not found).
// A later heading with the same text starts the search over.
size_t append_point(std::string_view text, std::string_view section);

// The same for a section without a heading text of its own (the tasks above
// every heading): its last box, bullet or note line, else the line before
// its first task. Its name would find no heading, or the wrong one.
size_t append_point(const Section& unnamed);

}  // namespace velto
