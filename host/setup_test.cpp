/*
 * Runs the seeding of the default task file against real directories, compares the page faults of
 * two parses of one long file, and checks how the resource directory follows from a program's
 * path. The seeding tests share a fixture that gives each one a fresh temporary tree with a
 * resource directory and a working directory. The data directory is left out of that tree, because
 * the seeding has to create it.
 */
#include "host/setup.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "base/file_io.h"
#include "bench/task_file_gen.h"
#include "document/document.h"
#include "host/resources.h"

namespace fs = std::filesystem;

namespace velto {
namespace {

// The working directory belongs to the whole process and is where the fallback starter is looked
// up, so the fixture moves it into the temporary tree and must put it back.
class SeedDefaultTaskFile : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp() writes the final name over the X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/velto-setup-XXXXXX";
    root_ = ::mkdtemp(pattern);
    fs::create_directories(root_ / "resources");
    fs::create_directories(root_ / "cwd");
    old_cwd_ = fs::current_path();
    fs::current_path(root_ / "cwd");
  }
  void TearDown() override {
    // Leave the tree before deleting it; otherwise the process would stand in a removed directory
    // and later relative paths would fail.
    fs::current_path(old_cwd_);
    fs::remove_all(root_);
  }
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // the seeding reads it.
  static void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  static std::string read(const fs::path& path) { return *read_whole_file(path); }

  fs::path data_file() const { return root_ / "data" / "tasks.txt"; }

  fs::path root_;
  fs::path old_cwd_;
};

// Both places hold a starter with different text, so the result shows which one wins.
TEST_F(SeedDefaultTaskFile, CopiesTheBundleResourceIntoANewDataDirectory) {
  write(root_ / "resources" / "tasks.txt", "# From the bundle\n[ ] one\n");
  write(root_ / "cwd" / "tasks.txt", "# From the working directory\n");
  seed_default_task_file(data_file(), root_ / "resources");
  EXPECT_EQ(read(data_file()), "# From the bundle\n[ ] one\n");
}

TEST_F(SeedDefaultTaskFile, FallsBackToTheWorkingDirectory) {
  write(root_ / "cwd" / "tasks.txt", "# From the working directory\n");
  seed_default_task_file(data_file(), root_ / "resources");
  EXPECT_EQ(read(data_file()), "# From the working directory\n");
}

TEST_F(SeedDefaultTaskFile, LeavesNothingWhenNoStarterExists) {
  seed_default_task_file(data_file(), root_ / "resources");
  EXPECT_FALSE(fs::exists(data_file()));
  // is_empty() throws when the directory is missing, so this also proves that the data directory
  // was created.
  EXPECT_TRUE(fs::is_empty(root_ / "data"));  // no temporary file left behind
}

TEST_F(SeedDefaultTaskFile, NeverTouchesAnExistingFileOrLink) {
  write(root_ / "resources" / "tasks.txt", "# From the bundle\n");
  fs::create_directories(root_ / "data");
  write(data_file(), "mine\n");
  seed_default_task_file(data_file(), root_ / "resources");
  EXPECT_EQ(read(data_file()), "mine\n");

  fs::remove(data_file());
  // exists() follows links and reports false for this one, so a check by exists() alone would take
  // the place for free.
  fs::create_symlink(root_ / "elsewhere.txt", data_file());  // dangling
  seed_default_task_file(data_file(), root_ / "resources");
  EXPECT_TRUE(fs::is_symlink(data_file()));
  // A write through the link would have created its target.
  EXPECT_FALSE(fs::exists(root_ / "elsewhere.txt"));
}

// Installed resources may be read-only; the user's copy must stay editable.
TEST_F(SeedDefaultTaskFile, TheCopyIsWritableWhateverTheResourceMode) {
  write(root_ / "resources" / "tasks.txt", "[ ] x\n");
  fs::permissions(root_ / "resources" / "tasks.txt", fs::perms::owner_read | fs::perms::group_read);
  seed_default_task_file(data_file(), root_ / "resources");
  EXPECT_NE(fs::status(data_file()).permissions() & fs::perms::owner_write, fs::perms::none);
}

// The count runs over the whole life of the process, so only differences between two calls mean
// anything.
long minor_faults() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// A command on a long file must not pay page faults for memory the last
// command freed: that made parse time per line grow with the file's length.
// The first parse grows the heap; the second finds it ready.
TEST(TuneAllocatorForCommands, ASecondParseOfALongFileReusesTheFirstOnesMemory) {
  tune_allocator_for_commands();
  // Built before the first reading, so the faults of making the text are not counted.
  const std::string text = bench::make_task_file(100000);
  // Only the size leaves the lambda: the parse result, document and JSON are all freed on return,
  // which is the memory the second run should find again.
  auto parse_to_json = [&text] {
    return document_to_json(parse_result_to_document(parse_task_file(text))).size();
  };
  const long start = minor_faults();
  const size_t first_size = parse_to_json();
  const long first = minor_faults() - start;
  const size_t second_size = parse_to_json();
  // With readings of 500, 20500 and 20600, first is 20000 and second is 100, well under the limit
  // of 1000.
  const long second = minor_faults() - start - first;
  EXPECT_EQ(first_size, second_size);
  // Without a large first count, the ratio below would say nothing about reuse.
  EXPECT_GT(first, 1000) << "the first parse should grow the heap";
  EXPECT_LT(second, first / 20) << "first parse: " << first << " faults, second: " << second;
}

}  // namespace
}  // namespace velto

namespace velto {
namespace {

TEST(ResourceDirForProgram, BundleInstalledAndBuildTree) {
  EXPECT_EQ(resource_dir_for_program("/Applications/Velto.app/Contents/MacOS/velto"),
            fs::path("/Applications/Velto.app/Contents/Resources"));
  // No share/velto beside a build tree's bin/: the copied resources folder.
  EXPECT_EQ(resource_dir_for_program("/nonexistent/build/bin/velto"), fs::path("/nonexistent/build/bin/resources"));
  // A parent named Contents does not make a bundle on its own: here the program sits in bin, not
  // MacOS.
  EXPECT_EQ(resource_dir_for_program("/nonexistent/Contents/bin/velto"), fs::path("/nonexistent/Contents/bin/resources"));
}

}  // namespace
}  // namespace velto
