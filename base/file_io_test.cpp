#include "base/file_io.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <functional>

namespace velto {
namespace {
namespace fs = std::filesystem;

class FileIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/velto-fileio-XXXXXX";
    dir_ = ::mkdtemp(tmpl);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path put(const std::string& name, const std::string& content) {
    fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }
  static std::string slurp(const fs::path& p) { return *read_whole_file(p); }
  size_t entries() const { return std::distance(fs::directory_iterator(dir_), fs::directory_iterator()); }

  fs::path dir_;
};

TEST_F(FileIoTest, ReadReportsTheSystemReason) {
  EXPECT_EQ(read_whole_file(dir_ / "missing").error(), "No such file or directory");
  EXPECT_EQ(read_whole_file(dir_).error(), "Is a directory");
  std::string bytes("a\0b\r\nc", 6);
  EXPECT_EQ(slurp(put("bin", bytes)), bytes);
}

// A pipe would block the read forever and a device may never end: neither is
// read, also behind a link.
TEST_F(FileIoTest, ReadsOnlyRegularFiles) {
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  fs::create_symlink(dir_ / "fifo", dir_ / "fifo-link");
  fs::create_symlink("/dev/zero", dir_ / "zero-link");
  for (const fs::path& p : {dir_ / "fifo", dir_ / "fifo-link", fs::path("/dev/zero"), dir_ / "zero-link"}) {
    Result<std::string> text = read_whole_file(p);
    ASSERT_FALSE(text.ok()) << p;
    EXPECT_EQ(text.error(), "not a regular file") << p;
  }
}

TEST_F(FileIoTest, ReplaceKeepsModeAndLeavesNoTemporaryFile) {
  fs::path p = put("t.txt", "old");
  ::chmod(p.c_str(), 0640);
  ASSERT_TRUE(write_file_atomically(p, "new content"));
  EXPECT_EQ(slurp(p), "new content");
  struct stat st {};
  ::stat(p.c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(entries(), 1u);
}

TEST_F(FileIoTest, ReplaceThroughSymlinkKeepsTheLink) {
  fs::path real = put("real.txt", "old");
  fs::create_directory(dir_ / "sub");
  fs::create_symlink("../real.txt", dir_ / "sub" / "link.txt");
  ASSERT_TRUE(write_file_atomically(dir_ / "sub" / "link.txt", "via link"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "sub" / "link.txt"));
  EXPECT_EQ(slurp(real), "via link");
}

TEST_F(FileIoTest, CreatesAMissingFileButNotAMissingDirectory) {
  ASSERT_TRUE(write_file_atomically(dir_ / "fresh.txt", "x"));
  EXPECT_EQ(slurp(dir_ / "fresh.txt"), "x");
  Status s = write_file_atomically(dir_ / "nope" / "f.txt", "x");
  EXPECT_FALSE(s);
  EXPECT_EQ(s.error(), "No such file or directory");
  EXPECT_FALSE(write_file_atomically(dir_, "x"));
}

// A write that fails half-way (here: the file-size limit, standing in for a
// full disk) must leave the old bytes whole and no temporary file behind.
TEST_F(FileIoTest, FailedWriteLeavesOldContentWhole) {
  fs::path p = put("t.txt", "precious\n");
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim {4, 4};
    ::setrlimit(RLIMIT_FSIZE, &lim);
    Status s = write_file_atomically(p, std::string(4096, 'z'));
    ::_exit(s ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(slurp(p), "precious\n");
  EXPECT_EQ(entries(), 1u);
}

// Written in place (a second name keeps it from a rename): a write that fails
// half-way puts the old content back.
TEST_F(FileIoTest, FailedWriteInPlacePutsTheOldContentBack) {
  fs::path p = put("t.txt", "precious\n");
  fs::create_hard_link(p, dir_ / "second-name");
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim {16, 16};
    ::setrlimit(RLIMIT_FSIZE, &lim);
    Status s = write_file_atomically(p, std::string(4096, 'z'));
    ::_exit(s ? 0 : s.error() == "File too large" ? 1 : 2);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(slurp(p), "precious\n");
  EXPECT_EQ(slurp(dir_ / "second-name"), "precious\n");
  EXPECT_EQ(entries(), 2u);
}

// Runs `body` in a child process as the unprivileged user "nobody" (65534)
// and returns its exit code; -1 when this process cannot switch users.
int as_nobody(const std::function<int()>& body) {
  if (::geteuid() != 0) return -1;
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(99);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

struct Identity {
  ino_t inode;
  uid_t uid;
  gid_t gid;
  mode_t mode;
  nlink_t links;
};
Identity identity_of(const fs::path& p) {
  struct stat st {};
  ::lstat(p.c_str(), &st);
  return {st.st_ino, st.st_uid, st.st_gid, static_cast<mode_t>(st.st_mode & 07777), st.st_nlink};
}

// The file stays the user's: what may not be written is refused, and where a
// rename would break a link or hand the file to someone else it is written in
// place. Cases other than `anyone` need root (to switch to an unprivileged
// user, or to make a device node).
enum class Who { anyone, nobody, root };

struct IdentityCase {
  const char* label;
  Who who;
  std::function<void(const fs::path& dir, const fs::path& file)> setup;
  const char* error;  // empty: the write succeeds
  bool same_inode;    // written in place (or, on error, untouched)
};

void PrintTo(const IdentityCase& c, std::ostream* os) { *os << c.label; }

class WriteIdentity : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(WriteIdentity, KeepsTheFileTheUsers) {
  const IdentityCase& c = GetParam();
  if (c.who != Who::anyone && ::geteuid() != 0) GTEST_SKIP() << "needs root";
  const bool as_user = c.who == Who::nobody;
  char tmpl[] = "/tmp/velto-identity-XXXXXX";
  const fs::path dir = ::mkdtemp(tmpl);
  ::chmod(dir.c_str(), 0755);
  if (as_user) ASSERT_EQ(::chown(dir.c_str(), 65534, 65534), 0);
  const fs::path file = dir / "t.txt";
  std::ofstream(file) << "old\n";
  if (as_user) ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
  c.setup(dir, file);
  const Identity before = identity_of(file);

  auto write = [&] {
    Status s = write_file_atomically(file, "new\n");
    if (s) return 0;
    return s.error() == "Permission denied" ? 1 : s.error() == "not a regular file" ? 2 : 3;
  };
  const int outcome = as_user ? as_nobody(write) : write();
  const std::string err = c.error;
  EXPECT_EQ(outcome, err.empty() ? 0 : err == "Permission denied" ? 1 : 2);

  const Identity after = identity_of(file);
  EXPECT_EQ(after.uid, before.uid);
  EXPECT_EQ(after.gid, before.gid);
  EXPECT_EQ(after.mode, before.mode);
  EXPECT_EQ(after.links, before.links);
  if (c.same_inode) EXPECT_EQ(after.inode, before.inode);
  if (fs::is_regular_file(file)) {
    Result<std::string> text = read_whole_file(file);
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(*text, err.empty() ? "new\n" : "old\n");
  }
  // Nothing left beside it but what the case made.
  for (const auto& entry : fs::directory_iterator(dir))
    EXPECT_EQ(entry.path().filename().string().find(".velto-"), std::string::npos) << entry.path();
  ::chmod(dir.c_str(), 0755);
  fs::remove_all(dir);
}

void nothing(const fs::path&, const fs::path&) {}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteIdentity,
    ::testing::Values(
        IdentityCase{"read_only_file", Who::anyone, [](auto&, auto& f) { ::chmod(f.c_str(), 0444); }, "Permission denied", true},
        IdentityCase{"read_only_file_as_user", Who::nobody, [](auto&, auto& f) { ::chmod(f.c_str(), 0444); }, "Permission denied",
                     true},
        // Root's file in the user's folder: a rename would take it over.
        IdentityCase{"someone_elses_file_as_user", Who::nobody, [](auto&, auto& f) { ::chown(f.c_str(), 0, 0); },
                     "Permission denied", true},
        // A group-shared file: a new file could not carry its owner.
        IdentityCase{"group_shared_file_as_user", Who::nobody,
                     [](auto&, auto& f) {
                       ::chown(f.c_str(), 0, 65534);
                       ::chmod(f.c_str(), 0664);
                     },
                     "", true},
        IdentityCase{"hard_link", Who::anyone, [](auto& d, auto& f) { fs::create_hard_link(f, d / "other-name.txt"); }, "", true},
        IdentityCase{"writable_file_in_read_only_folder_as_user", Who::nobody, [](auto& d, auto&) { ::chmod(d.c_str(), 0555); }, "",
                     true},
        // Root replacing a user's file keeps its owner, group and mode.
        IdentityCase{"users_file_as_root", Who::root,
                     [](auto&, auto& f) {
                       ::chown(f.c_str(), 65534, 65534);
                       ::chmod(f.c_str(), 0640);
                     },
                     "", false},
        IdentityCase{"plain_file", Who::anyone, nothing, "", false},
        IdentityCase{"fifo", Who::anyone,
                     [](auto&, auto& f) {
                       fs::remove(f);
                       ::mkfifo(f.c_str(), 0644);
                     },
                     "not a regular file", true},
        IdentityCase{"fifo_behind_a_link", Who::anyone,
                     [](auto& d, auto& f) {
                       fs::remove(f);
                       ::mkfifo((d / "pipe").c_str(), 0644);
                       fs::create_symlink(d / "pipe", f);
                     },
                     "not a regular file", true},
        IdentityCase{"device_behind_a_link", Who::root,
                     [](auto& d, auto& f) {
                       fs::remove(f);
                       ASSERT_EQ(::mknod((d / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
                       fs::create_symlink(d / "null", f);
                     },
                     "not a regular file", true}),
    [](const auto& info) { return std::string(info.param.label); });

// A killed writer's temporaries of this file go with the next successful
// write; a live writer's (it holds a lock), other files' and other names stay.
TEST_F(FileIoTest, AWriteRemovesStaleTemporariesOfThatFile) {
  fs::path p = put("t.txt", "old");
  const fs::path stale = put(".t.txt.velto-Ab12Cd", std::string(1000, 'x'));
  const fs::path live = put(".t.txt.velto-Zz9876", "in use");
  const fs::path other_file = put(".u.txt.velto-Ab12Cd", "not ours");
  const fs::path other_name = put(".t.txt.velto-old.bak", "not a temporary");
  int live_fd = ::open(live.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(live_fd, LOCK_EX), 0);

  for (const char* content : {"written by rename", "written in place"}) {
    SCOPED_TRACE(content);
    if (std::string_view(content) == "written in place") {
      fs::create_hard_link(p, dir_ / "second-name");
      put(".t.txt.velto-Qq1234", "stale again");
    }
    ASSERT_TRUE(write_file_atomically(p, content));
    EXPECT_EQ(slurp(p), content);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_FALSE(fs::exists(dir_ / ".t.txt.velto-Qq1234"));
    EXPECT_TRUE(fs::exists(live));
    EXPECT_TRUE(fs::exists(other_file));
    EXPECT_TRUE(fs::exists(other_name));
  }
  ::close(live_fd);
}

TEST(Utf8Test, ValidatesTable) {
  struct Case {
    std::string bytes;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain ascii long enough for the fast path", true},
      {"\xC3\xA9t\xC3\xA9", true},
      {"\xE2\x80\x83 em space", true},
      {"\xF0\x9F\x98\x80", true},
      {"\xEF\xBB\xBFwith bom", true},
      {std::string("nul\0inside", 10), true},
      {"\xC0\xAF", false},          // overlong
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\xE2\x80", false},          // truncated
      {"abc\xFF", false},
      {"\x80", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.bytes;
}

}  // namespace
}  // namespace velto
