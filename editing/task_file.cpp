/*
 * Picks the task file, reads it as checked UTF-8, and keeps a fingerprint of the text last known
 * for each path. Remembering fills two places: a map shared by all threads behind one mutex, and a
 * slot of the calling thread that is emptied when taken.
 */
#include "editing/task_file.h"

#include <sys/stat.h>

#include <functional>
#include <mutex>
#include <unordered_map>
#include <utility>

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
  // stat follows symlinks, so a dangling link also counts as no file. A directory passes here and
  // is left to the read below.
  if (::stat(path.c_str(), &st) != 0) return fail("no tasks file");
  auto text = read_utf8_file(path);
  if (!text) return fail(std::string(read_prefix) + text.error());
  return text;
}

namespace {

struct Remembered {
  std::mutex mutex;
  std::unordered_map<std::string, TextPrint> files;
};

Remembered& remembered() {
  static Remembered r;
  return r;
}

// Purely textual: "/d/./tasks.txt" and "/d/tasks.txt" share a key, but a symlink and its target do
// not.
std::string key_of(const fs::path& path) { return path.lexically_normal().string(); }

// Per thread: a command and the reply built from its text run on one thread,
// while the watcher remembers on its own.
thread_local std::optional<RememberedText> last_here;

}  // namespace

TextPrint text_print(std::string_view text) { return {text.size(), std::hash<std::string_view>{}(text)}; }

// Emptying the slot keeps a later command that remembers nothing from picking up an earlier
// command's text.
std::optional<RememberedText> take_last_remembered_here() { return std::exchange(last_here, std::nullopt); }

void remember_task_text(const fs::path& path, std::string_view text) {
  const TextPrint print = text_print(text);  // hashed outside the lock
  last_here = RememberedText{path, print};
  std::string key = key_of(path);
  std::lock_guard lock(remembered().mutex);
  remembered().files.insert_or_assign(std::move(key), print);
}

void forget_task_text(const fs::path& path) {
  // Without this, the thread could still hand out a print from before the failed write.
  last_here.reset();
  std::string key = key_of(path);
  std::lock_guard lock(remembered().mutex);
  remembered().files.erase(key);
}

bool is_remembered_task_text(const fs::path& path, std::string_view text) {
  const TextPrint print = text_print(text);
  const std::string key = key_of(path);
  std::lock_guard lock(remembered().mutex);
  const auto found = remembered().files.find(key);
  return found != remembered().files.end() && found->second == print;
}

}  // namespace velto
