#include "host/updater/test_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <sodium.h>

extern char** environ;

namespace velto::updater::testing {

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "velto-updater-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path = pattern;
  // Reachable by an unprivileged user too (the unwritable-prefix case runs as one).
  std::filesystem::permissions(path, std::filesystem::perms(0755));
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // Folders a test made read-only must become writable again to be removed.
  for (auto it = std::filesystem::recursive_directory_iterator(path, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
    if (it->is_directory(ignored) && !it->is_symlink(ignored))
      std::filesystem::permissions(it->path(), std::filesystem::perms(0755), ignored);
  std::filesystem::remove_all(path, ignored);
}

int run_program(const std::vector<std::string>& argv, std::string* output) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  close(pipe_fds[0]);
  if (output) *output = text;
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_text(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string base64_of(const std::string& bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

SigningKey make_signing_key(const std::filesystem::path& dir, const std::string& name) {
  SigningKey key{dir / (name + ".pub"), dir / (name + ".key"), {}};
  std::string output;
  if (run_program({"minisign", "-G", "-f", "-W", "-p", key.public_file, "-s", key.secret_file}, &output) != 0)
    throw std::runtime_error("minisign -G failed: " + output);
  key.pubkey = base64_of(read_text(key.public_file));
  return key;
}

std::string sign_file(const SigningKey& key, const std::filesystem::path& file, bool legacy,
                      const std::string& trusted_comment) {
  const std::filesystem::path sig = file.string() + ".minisig";
  std::vector<std::string> argv{"minisign", "-S", "-s", key.secret_file, "-m", file, "-x", sig,
                                "-t", trusted_comment};
  if (legacy) argv.insert(argv.begin() + 2, "-l");
  std::string output;
  if (run_program(argv, &output) != 0) throw std::runtime_error("minisign -S failed: " + output);
  return base64_of(read_text(sig));
}

}  // namespace velto::updater::testing
