/*
 * Finds the resource directory from the running program's own path and answers the page's
 * questions about the guide and the version. The directory is worked out from the executable's
 * location, not from the working directory.
 */
#include "host/resources.h"

#include <system_error>

#ifdef __APPLE__
#include <mach-o/dyld.h>

#include <cstring>
#endif

#include <glib.h>

#include "host/app_config.h"

namespace fs = std::filesystem;

namespace velto {

namespace {

// The running executable's path.
Result<fs::path> program_path() {
  std::error_code error;
#ifdef __APPLE__
  uint32_t size = 0;
  // The first call only reports the size needed, which includes the terminating NUL; the resize
  // below drops that NUL.
  _NSGetExecutablePath(nullptr, &size);
  std::string buffer(size, '\0');
  if (_NSGetExecutablePath(buffer.data(), &size) != 0) return fail("resources: cannot find the program's location");
  buffer.resize(std::strlen(buffer.c_str()));
  const fs::path exe = fs::canonical(buffer, error);
#else
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
#endif
  if (error) return fail("resources: cannot find the program's location: " + error.message());
  return exe;
}

}  // namespace

fs::path resource_dir_for_program(const fs::path& exe) {
  const fs::path exe_dir = exe.parent_path();
  // Only the directory names are looked at here, so a bundle's Resources directory is returned
  // whether or not it exists.
  if (exe_dir.filename() == "MacOS" && exe_dir.parent_path().filename() == "Contents")
    return exe_dir.parent_path() / "Resources";
  std::error_code error;
  if (fs::path installed = exe_dir / ".." / "share" / "velto"; fs::is_directory(installed, error)) {
    // Folds the ".." away as text: /usr/bin/../share/velto becomes /usr/share/velto.
    return installed.lexically_normal();
  }
  return exe_dir / "resources";
}

Result<fs::path> find_resource_dir() {
  Result<fs::path> exe = program_path();
  if (!exe) return fail(exe.error());
  return resource_dir_for_program(*exe);
}

Result<std::string> cmd_get_tutorial_path(const fs::path& resource_dir) {
  // With an empty directory the path below would be relative and would be looked up in the working
  // directory.
  if (resource_dir.empty()) return fail("resources: the resource directory is unknown");
  const fs::path guide = resource_dir / app_config::kUserGuide;
  std::error_code error;
  if (!fs::exists(guide, error)) return fail("USER_GUIDE.md not found in bundle");
  // Paths are bytes on Linux; the reply is JSON text.
  gchar* text = g_utf8_make_valid(guide.c_str(), -1);
  // GLib allocated `text`, so it is copied before g_free releases it.
  std::string path = text;
  g_free(text);
  return path;
}

std::string cmd_get_version() { return std::string(app_config::kVersion); }

}  // namespace velto
