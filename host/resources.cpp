#include "host/resources.h"

#include <system_error>

#include <glib.h>

#include "host/app_config.h"

namespace fs = std::filesystem;

namespace velto {

Result<fs::path> find_resource_dir() {
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  if (error) return fail("resources: cannot find the program's location: " + error.message());
  const fs::path exe_dir = exe.parent_path();
  if (fs::path installed = exe_dir / ".." / "share" / "velto"; fs::is_directory(installed, error)) {
    return installed.lexically_normal();
  }
  return exe_dir / "resources";
}

Result<std::string> cmd_get_tutorial_path(const fs::path& resource_dir) {
  if (resource_dir.empty()) return fail("resources: the resource directory is unknown");
  const fs::path guide = resource_dir / app_config::kUserGuide;
  std::error_code error;
  if (!fs::exists(guide, error)) return fail("USER_GUIDE.md not found in bundle");
  // Paths are bytes on Linux; the reply is JSON text.
  gchar* text = g_utf8_make_valid(guide.c_str(), -1);
  std::string path = text;
  g_free(text);
  return path;
}

std::string cmd_get_version() { return std::string(app_config::kVersion); }

}  // namespace velto
