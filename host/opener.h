#pragma once

#include <string>

#include "base/result.h"

namespace velto {

// Hands a path or web address to the desktop's default application without
// waiting for it. The text is passed as one argument, never through a shell.
Status open_natively(const std::string& target);

}  // namespace velto
