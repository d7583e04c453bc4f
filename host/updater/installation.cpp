#include "host/updater/installation.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace velto::updater {
namespace {

namespace fs = std::filesystem;

bool user_owns_and_writes(const fs::path& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && info.st_uid == geteuid() && access(path.c_str(), W_OK) == 0;
}

// /usr belongs to the distribution's packages; /usr/local is the local
// administrator's (a tarball or `make install`).
bool in_system_tree(const fs::path& real) {
  auto part = real.begin();
  if (part == real.end() || *part != "/" || ++part == real.end()) return false;
  if (*part == "bin" || *part == "sbin") return true;
  return *part == "usr" && ++part != real.end() && *part != "local";
}

// Runs `argv` (argv[0] an absolute path) and collects its standard output.
// Returns the exit status, or -1 when it could not run or did not exit.
int run_collecting_output(const std::vector<std::string>& argv, std::string& output) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  char buffer[4096];
  for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    output.append(buffer, size_t(n));
  }
  close(pipe_fds[0]);
  if (spawned != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// mkstemp's six characters.
bool is_download_name(std::string_view name) {
  if (!name.starts_with(kDownloadName) || name.size() != kDownloadName.size() + 6) return false;
  for (char c : name.substr(kDownloadName.size()))
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

bool is_refusal(std::string_view error) {
  return error == kManagedInstallation || error == kNotWritable || error == kNotInPrefix;
}

fs::path installation_prefix(const fs::path& program) { return program.parent_path().parent_path(); }

Result<fs::path> owned_prefix(const fs::path& program) {
  std::error_code error;
  const fs::path real = fs::canonical(program, error);
  if (error || real.parent_path().filename() != "bin") return fail(kNotInPrefix);
  const fs::path prefix = installation_prefix(real);
  for (const fs::path& p : {prefix, real.parent_path(), real})
    if (!user_owns_and_writes(p)) return fail(in_system_tree(real) ? kManagedInstallation : kNotWritable);
  return prefix;
}

Status check_no_package_lists(const fs::path& program, const fs::path& dpkg_query) {
  if (access(dpkg_query.c_str(), X_OK) != 0) return {};  // no dpkg on this system
  std::error_code error;
  const fs::path real = fs::canonical(program, error);
  if (error) return fail(kNotInPrefix);
  // dpkg names files as they were unpacked, perhaps through a linked folder
  // (/opt -> /srv/opt), or the program through a link of another name: ask
  // for every file of either name and compare where each really is.
  std::vector<std::string> argv{dpkg_query.string(), "-S", "*/" + real.filename().string()};
  if (program.filename() != real.filename()) argv.push_back("*/" + program.filename().string());
  std::string output;
  const int status = run_collecting_output(argv, output);
  if (status != 0 && status != 1)  // 1: some pattern matched nothing
    return fail("updater: cannot ask " + dpkg_query.string() + " which package lists this program");
  for (size_t start = 0; start < output.size();) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(start, end - start);
    start = end + 1;
    // "velto: /usr/bin/velto", "pkg-a, pkg-b: /path", "diversion by pkg from: /path"
    const size_t colon = line.find(": /");
    if (colon == std::string::npos) continue;
    const fs::path listed = fs::canonical(line.substr(colon + 2), error);
    if (!error && listed == real) return fail(kManagedInstallation);
  }
  return {};
}

void remove_stale_downloads(const fs::path& prefix) {
  struct CloseDir {
    void operator()(DIR* d) const { closedir(d); }
  };
  std::unique_ptr<DIR, CloseDir> dir(opendir(prefix.c_str()));
  if (!dir) return;
  while (const dirent* entry = readdir(dir.get())) {
    if (!is_download_name(entry->d_name)) continue;
    const int fd = openat(dirfd(dir.get()), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info;
    // A running download holds its lock; one whose process died holds none.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
        flock(fd, LOCK_EX | LOCK_NB) == 0)
      unlinkat(dirfd(dir.get()), entry->d_name, 0);
    close(fd);
  }
}

}  // namespace velto::updater
