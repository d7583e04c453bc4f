#include "editing/task_file.h"

#include <sys/stat.h>

#include "base/file_io.h"

namespace velto {
namespace fs = std::filesystem;

fs::path default_task_file(const fs::path& data_dir) { return data_dir / "tasks.txt"; }

fs::path task_file_path(const fs::path& data_dir, const std::string& file_path) {
  return file_path.empty() ? default_task_file(data_dir) : fs::path(file_path);
}

Result<std::string> read_utf8_file(const fs::path& path) {
  auto text = read_whole_file(path);
  if (text && !is_valid_utf8(*text)) return fail("stream did not contain valid UTF-8");
  return text;
}

Result<std::string> read_task_text(const fs::path& path, std::string_view read_prefix) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return fail("no tasks file");
  auto text = read_utf8_file(path);
  if (!text) return fail(std::string(read_prefix) + text.error());
  return text;
}

}  // namespace velto
