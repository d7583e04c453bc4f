/*
 * Gives the updater's tests their surroundings: scratch folders, signed files, handmade archives,
 * records of a folder tree and a way to act as an unprivileged user. Keys and signatures come from
 * the minisign program through run_program, archives from libarchive. snapshot lists a tree,
 * described_tree adds mode and owner to it, and Untouched compares two such descriptions, taken
 * before and after an install.
 */
#include "host/updater/test_support.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <grp.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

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
  // Errors are swallowed because a destructor must not throw. A folder's mode is changed before
  // the iterator steps into it, so a locked folder can still be listed; links are skipped because
  // permissions() would follow them and change their target.
  std::error_code ignored;
  // Folders a test made read-only must become writable again to be removed.
  for (auto it = std::filesystem::recursive_directory_iterator(path, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
    if (it->is_directory(ignored) && !it->is_symlink(ignored))
      std::filesystem::permissions(it->path(), std::filesystem::perms(0755), ignored);
  std::filesystem::remove_all(path, ignored);
}

// argv must hold at least the program's name. The result is -1 when the pipe or the start fails
// and when a signal ended the program, so callers that test for 0 catch these too.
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
  // The parent's copy of the write end has to go before reading, or read would never report the
  // end of the output.
  close(pipe_fds[1]);
  std::string text;
  char buffer[4096];
  // Emptying the pipe before waitpid matters: a child with more output than the pipe holds would
  // block in write while the parent waited for its exit.
  for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  close(pipe_fds[0]);
  if (output) *output = text;
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::string read_text(const std::filesystem::path& path) {
  // A file that cannot be opened reads as an empty string, with no error.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_text(const std::filesystem::path& path, const std::string& text) {
  // The temporary stream is flushed and closed at the end of the statement, so a program started
  // next finds the text on disk.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string base64_of(const std::string& bytes) {
  // The length macro counts the terminating NUL: 3 bytes give 5, cut to 4 characters below.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

SigningKey make_signing_key(const std::filesystem::path& dir, const std::string& name) {
  SigningKey key{dir / (name + ".pub"), dir / (name + ".key"), {}};
  std::string output;
  // "-W" makes a key without a password and "-f" overwrites an older pair, so minisign has nothing
  // to ask.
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

void write_tar_gz(const std::filesystem::path& file, const std::vector<TarEntry>& entries) {
  archive* a = archive_write_new();
  archive_write_add_filter_gzip(a);
  archive_write_set_format_pax_restricted(a);
  if (archive_write_open_filename(a, file.c_str()) != ARCHIVE_OK) throw std::runtime_error("cannot write tar");
  for (const TarEntry& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.name.c_str());
    archive_entry_set_perm(entry, mode_t(e.mode));
    switch (e.type) {
      case 'd': archive_entry_set_filetype(entry, AE_IFDIR); break;
      case 'l':
        archive_entry_set_filetype(entry, AE_IFLNK);
        archive_entry_set_symlink(entry, e.content.c_str());
        break;
      case 'h':
        // A hard link is stored as a regular entry that names another path; its content field is
        // that path, so it gets no size here and no data below.
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_hardlink(entry, e.content.c_str());
        break;
      case 'c': archive_entry_set_filetype(entry, AE_IFCHR); break;
      default:
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_size(entry, la_int64_t(e.content.size()));
    }
    archive_write_header(a, entry);
    if (e.type == 'f') archive_write_data(a, e.content.data(), e.content.size());
    archive_entry_free(entry);
  }
  archive_write_close(a);
  archive_write_free(a);
}

std::map<std::string, std::string> snapshot(const std::filesystem::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string name = entry.path().lexically_relative(root).string();
    // Links are tested first because is_directory follows them: a link to a folder would otherwise
    // be listed as "folder" and its target lost.
    if (entry.is_symlink()) files[name] = "link:" + std::filesystem::read_symlink(entry.path()).string();
    else if (entry.is_directory()) files[name] = "folder";
    else files[name] = "file:" + read_text(entry.path());
  }
  return files;
}

namespace {

// Every path under `root` with kind, content, mode and owner.
std::map<std::string, std::string> described_tree(const std::filesystem::path& root) {
  std::map<std::string, std::string> tree;
  for (auto [name, content] : snapshot(root)) {
    struct stat info {};
    lstat((root / name).c_str(), &info);
    char mode[32];
    // The mask 07777 keeps the set-user-ID, set-group-ID and sticky bits as well. For a file owned
    // by root the entry then reads "file:old velto mode 0755 owner 0:0".
    snprintf(mode, sizeof mode, " mode %04o owner %u:%u", unsigned(info.st_mode & 07777), unsigned(info.st_uid),
             unsigned(info.st_gid));
    tree[name] = content + mode;
  }
  return tree;
}

}  // namespace

// around_ is declared ahead of before_ and so is ready when the tree is read. The prefix needs a
// parent folder of its own, as a ScratchDir gives, since whatever else changes there counts as a
// difference.
Untouched::Untouched(const std::filesystem::path& prefix)
    : around_(prefix.parent_path()), before_(described_tree(around_)) {}

// The first pass finds what was removed or changed, the second what was added. The failures are
// non-fatal, so one run reports each difference.
void Untouched::expect_unchanged() const {
  const auto after = described_tree(around_);
  for (const auto& [name, was] : before_) {
    const auto now = after.find(name);
    if (now == after.end()) ADD_FAILURE() << name << " is gone; it was " << was;
    else EXPECT_EQ(now->second, was) << name << " changed";
  }
  for (const auto& [name, is] : after)
    if (!before_.count(name)) ADD_FAILURE() << name << " was left behind: " << is;
}

bool running_as_root() { return geteuid() == 0; }

std::string run_unprivileged(const std::function<std::string()>& step) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    // The user ID goes last, because without root's rights the process could no longer drop its
    // groups. Exit status 2 makes the parent throw rather than take an empty result.
    if (running_as_root() &&
        (setgroups(0, nullptr) != 0 || setgid(kUnprivilegedUid) != 0 || setuid(kUnprivilegedUid) != 0))
      _exit(2);
    const std::string result = step();
    for (size_t sent = 0; sent < result.size();) {
      const ssize_t n = write(fds[1], result.data() + sent, result.size() - sent);
      if (n <= 0) break;
      sent += size_t(n);
    }
    // Ending here keeps the child from returning into the test, where its copy of a ScratchDir
    // would delete the folder the parent still uses.
    _exit(0);
  }
  close(fds[1]);
  std::string result;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) result.append(buffer, size_t(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the unprivileged step failed");
  return result;
}

void hand_to_unprivileged_user(const std::filesystem::path& root) {
  if (!running_as_root()) return;
  // The iterator lists only what lies under root, so root itself is changed separately; lchown
  // changes a link rather than its target.
  if (lchown(root.c_str(), kUnprivilegedUid, kUnprivilegedUid) != 0) throw std::runtime_error("chown failed");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    if (lchown(entry.path().c_str(), kUnprivilegedUid, kUnprivilegedUid) != 0)
      throw std::runtime_error("chown failed");
}

}  // namespace velto::updater::testing
