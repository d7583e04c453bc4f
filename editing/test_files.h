// A scratch directory per test, removed afterwards, with helpers to put and
// read back files byte for byte.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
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

}  // namespace velto
