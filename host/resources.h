// The bundle's resource directory ("tasks.txt", "USER_GUIDE.md") and the
// commands that hand its files to the page.
#pragma once

#include <filesystem>
#include <string>

#include "base/result.h"

namespace velto {

// The resource directory of the program at `exe`: Contents/Resources of a
// macOS app bundle (".../Velto.app/Contents/MacOS/velto"), else
// <exe dir>/../share/velto when that exists (an installed program), else
// <exe dir>/resources (the build tree, where CMake copies resources/ beside
// the executables).
std::filesystem::path resource_dir_for_program(const std::filesystem::path& exe);

// resource_dir_for_program for the running program. Fails when the program
// cannot find its own location.
Result<std::filesystem::path> find_resource_dir();

// `cmd_get_tutorial_path`: the user guide's path in `resource_dir` (empty
// when it could not be found: "resources: "), or "USER_GUIDE.md not found in
// bundle". Bytes that are not UTF-8 become U+FFFD in the reply.
Result<std::string> cmd_get_tutorial_path(const std::filesystem::path& resource_dir);

// `cmd_get_version`: "1.0.6", never fails.
std::string cmd_get_version();

}  // namespace velto
