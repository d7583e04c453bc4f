// A scratch directory per test, removed afterwards, with helpers to put and
// read back files byte for byte, and a way to run a command in a child
// process that cannot read or cannot write as much as it wants.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace velto {

class ScratchDirTest : public ::testing::Test {
 protected:
  // `base` is where the directory goes; tests that write thousands of files
  // pass a RAM-backed one so that each fsync costs nothing.
  explicit ScratchDirTest(std::string base = "/tmp") : base_(std::move(base)) {}

  void SetUp() override {
    std::string tmpl = base_ + "/velto-editing-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(dir_, ec);
  }

  std::filesystem::path put(const std::string& name, const std::string& content) {
    std::filesystem::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }
  static std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  size_t entries() const {
    return std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator());
  }

  std::string base_;
  std::filesystem::path dir_;
};

// Runs `body` in a child process after `setup` (which may drop privileges or
// limit the child) and returns the text `body` produced.
inline std::string in_child(const std::function<void()>& setup, const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    setup();
    std::string out = body();
    if (::write(fds[1], out.data(), out.size()) < 0) ::_exit(3);
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string out;
  char buf[256];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  ::waitpid(pid, nullptr, 0);
  return out;
}

// For `in_child`: writes beyond 64 bytes fail with "File too large", as on a full disk.
inline void limit_file_size() {
  ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit lim {64, 64};
  ::setrlimit(RLIMIT_FSIZE, &lim);
}

}  // namespace velto
