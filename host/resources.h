// The bundle's resource directory ("tasks.txt", "USER_GUIDE.md") and the
// commands that hand its files to the page.
#pragma once

#include <filesystem>
#include <string>

#include "base/result.h"

namespace velto {

// <exe dir>/../share/velto when that exists (an installed program), else
// <exe dir>/resources (the build tree, where CMake copies resources/ beside
// the executables). Fails when the program cannot find its own location.
Result<std::filesystem::path> find_resource_dir();

// `cmd_get_tutorial_path`: the user guide's path in `resource_dir` (empty
// when it could not be found: "resources: "), or "USER_GUIDE.md not found in
// bundle". Bytes that are not UTF-8 become U+FFFD in the reply.
Result<std::string> cmd_get_tutorial_path(const std::filesystem::path& resource_dir);

// `cmd_get_version`: "1.0.6", never fails.
std::string cmd_get_version();

}  // namespace velto
