// The file-type filters of the page's open and save dialogs, read once and
// handed to each platform in its own form: case-blind glob patterns for GTK,
// a list of extensions for AppKit's panels.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace velto {

struct DialogFilter {
  std::string name;                     // "Task files"
  std::vector<std::string> extensions;  // "txt", "md": no dot
  bool operator==(const DialogFilter&) const = default;
};

// The "filters" argument of `service`: a list of {name, extensions}; absent or
// null means none. Fails with the shell's argument error naming "filters".
Result<std::vector<DialogFilter>> read_dialog_filters(const nlohmann::json& args, std::string_view service);

// "*.[mM][dD]": GTK matches patterns case-sensitively, and "NOTES.MD" is a
// task file too. Glob characters in the extension match themselves.
std::string any_case_glob(std::string_view extension);

// Every filter's extensions in one list, in order, lower case, each once, a
// leading dot dropped, empty ones left out: what an NSOpenPanel allows (it
// compares extensions without regard to case). Empty means any file.
std::vector<std::string> allowed_extensions(const std::vector<DialogFilter>& filters);

}  // namespace velto
