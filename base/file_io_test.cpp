#include "base/file_io.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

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
