/*
 * Runs install_package on real files: a test builds an old installation in a scratch folder, packs
 * a small archive with write_tar_gz, installs it and compares the resulting files or the error
 * text. Refusals are mostly judged by an Untouched, which must be made after the archive and all
 * other preparations are in place, because it records the prefix's parent folder, archive
 * included.
 */
#include "host/updater/package_install.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "host/updater/test_support.h"

namespace velto::updater {
namespace {

namespace fs = std::filesystem;
using testing::TarEntry;

// An installed tree as a release tarball unpacks it.
void make_installation(const fs::path& prefix) {
  fs::create_directories(prefix / "bin");
  fs::create_directories(prefix / "share/velto");
  testing::write_text(prefix / "bin/velto", "old velto");
  testing::write_text(prefix / "share/velto/USER_GUIDE.md", "old guide");
  fs::permissions(prefix / "bin/velto", fs::perms(0755));
}

// The "./" in front of the names has to vanish on installation: the expected tree lists
// "bin/velto", not "./bin/velto". share/applications has no folder entry, so the installer must
// create it for the desktop file. The guide states no mode and takes TarEntry's default, 0644.
const std::vector<TarEntry> kNewRelease = {
    {"./", 'd', "", 0755},
    {"./bin/", 'd', "", 0755},
    {"./bin/velto", 'f', "new velto", 0755},
    {"./bin/velto-headless", 'f', "new headless", 0755},
    {"./share/velto/USER_GUIDE.md", 'f', "new guide"},
    {"./share/velto/guide.md", 'l', "USER_GUIDE.md"},
    {"./share/applications/com.orbwright.velto.desktop", 'f', "[Desktop Entry]\n"},
};

TEST(InstallPackageTest, ReplacesTheInstalledFiles) {
  testing::ScratchDir dir;
  const fs::path prefix = dir.path / "prefix", package = dir.path / "p.tar.gz";
  make_installation(prefix);
  testing::write_tar_gz(package, kNewRelease);
  const Status status = install_package(package, prefix);
  ASSERT_TRUE(status) << status.error();
  // The comparison covers the whole tree, so a staged file or a kept old copy left anywhere under
  // the prefix would show as an extra entry.
  const std::map<std::string, std::string> expected = {
      {"bin", "folder"},
      {"bin/velto", "file:new velto"},
      {"bin/velto-headless", "file:new headless"},
      {"share", "folder"},
      {"share/velto", "folder"},
      {"share/velto/USER_GUIDE.md", "file:new guide"},
      {"share/velto/guide.md", "link:USER_GUIDE.md"},
      {"share/applications", "folder"},
      {"share/applications/com.orbwright.velto.desktop", "file:[Desktop Entry]\n"},
  };
  EXPECT_EQ(testing::snapshot(prefix), expected);
  EXPECT_EQ(fs::status(prefix / "bin/velto").permissions() & fs::perms(0777), fs::perms(0755));
  EXPECT_EQ(fs::status(prefix / "share/velto/USER_GUIDE.md").permissions() & fs::perms(0777), fs::perms(0644));
}

TEST(InstallPackageTest, LeavesTheModesOfExistingFoldersAlone) {
  // A prefix under ~/.local whose share/ the user keeps private; the package
  // carries folder entries at 0755 for it and for bin/.
  testing::ScratchDir dir;
  const fs::path prefix = dir.path / "prefix", package = dir.path / "p.tar.gz";
  make_installation(prefix);
  // Both modes differ from the package's 0755, so a folder entry applied to an existing folder
  // would show: 0700 or 0750 would turn into 0755.
  fs::permissions(prefix / "share", fs::perms(0700));
  fs::permissions(prefix / "bin", fs::perms(0750));
  std::vector<TarEntry> release = kNewRelease;
  release.push_back({"./share/", 'd', "", 0755});
  testing::write_tar_gz(package, release);
  const Status status = install_package(package, prefix);
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(fs::status(prefix / "share").permissions() & fs::perms(0777), fs::perms(0700));
  EXPECT_EQ(fs::status(prefix / "bin").permissions() & fs::perms(0777), fs::perms(0750));
}

TEST(InstallPackageTest, RefusesUnsafeOrBrokenPackagesAndChangesNothing) {
  // The good entry stands first in each case, so an installer that wrote entries as it met them
  // would already have turned "old velto" into "new velto" before reaching the bad one.
  const TarEntry good{"bin/velto", 'f', "new velto", 0755};
  struct Case {
    const char* name;
    std::vector<TarEntry> entries;
    std::string error;
  } cases[] = {
      {"parent folder entry", {good, {"../evil", 'f', "x"}}, "updater: the package holds a path with \"..\": ../evil"},
      {"parent folder inside", {good, {"share/../../evil", 'f', "x"}},
       "updater: the package holds a path with \"..\": share/../../evil"},
      {"absolute path", {good, {"/tmp/evil", 'f', "x"}}, "updater: the package holds an absolute path: /tmp/evil"},
      {"absolute link", {good, {"bin/sh", 'l', "/bin/sh"}}, "updater: the package holds a link that leaves its folder: bin/sh"},
      {"link climbing out", {good, {"share/out", 'l', "../../etc"}},
       "updater: the package holds a link that leaves its folder: share/out"},
      // l1 leads to the prefix itself, so l2 reaches the folder beside it.
      {"link chain", {good, {"a/b/l1", 'l', "../.."}, {"a/b/l2", 'l', "l1/../evil"}},
       "updater: the package holds a link that leaves its folder: a/b/l1"},
      {"link to its own folder", {good, {"share/here", 'l', "."}},
       "updater: the package holds a link that leaves its folder: share/here"},
      {"file named .", {good, {".", 'f', "x"}}, "updater: the package holds an entry with no name of its own: ."},
      {"device named ./", {good, {"./", 'c', ""}},
       "updater: the package holds an entry that is neither file, folder nor link: ./"},
      {"file used as a folder", {good, {"share/velto/a", 'f', "x"}, {"share/velto/a/b", 'f', "y"}},
       "updater: the package puts share/velto/a/b inside its own file"},
      {"write through own link", {good, {"share/in", 'l', "velto"}, {"share/in/x", 'f', "x"}},
       "updater: the package writes through its own link: share/in/x"},
      {"hard link", {good, {"bin/copy", 'h', "bin/velto"}}, "updater: the package holds a hard link: bin/copy"},
      {"device node", {good, {"bin/dev", 'c', ""}},
       "updater: the package holds an entry that is neither file, folder nor link: bin/dev"},
      {"same path twice", {good, good}, "updater: the package holds bin/velto twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScratchDir dir;
    const fs::path prefix = dir.path / "prefix", package = dir.path / "p.tar.gz";
    make_installation(prefix);
    testing::write_tar_gz(package, c.entries);
    const testing::Untouched untouched(prefix);
    const Status status = install_package(package, prefix);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), c.error);
    untouched.expect_unchanged();
  }
}

// A package may leave a link chain that an earlier updater took, or the user
// made: the next install must not write through it.
TEST(InstallPackageTest, NeverWritesThroughALinkLeadingOutside) {
  testing::ScratchDir dir;
  const fs::path prefix = dir.path / "prefix", package = dir.path / "p.tar.gz";
  make_installation(prefix);
  fs::create_directories(prefix / "a/b");
  fs::create_directories(dir.path / "outside");
  // Followed from a/b, "../.." is the prefix, so l1 leads there. l2 goes through l1 to the prefix,
  // then ".." steps up to the scratch folder, and "outside" is the folder beside the installation.
  // Read as plain text, "l1/../outside" would seem to stay in a/b, so only resolving the links
  // shows where it leads.
  fs::create_symlink("../..", prefix / "a/b/l1");
  fs::create_symlink("l1/../outside", prefix / "a/b/l2");
  fs::create_symlink("velto", prefix / "share/inside");  // a link that stays in is fine to write through
  testing::write_tar_gz(package, {{"bin/velto", 'f', "new"}, {"share/inside/new.txt", 'f', "new"}});
  Status status = install_package(package, prefix);
  ASSERT_TRUE(status) << status.error();
  // Read by the real folder's path, which proves that the file went through share/inside into
  // share/velto.
  EXPECT_EQ(testing::read_text(prefix / "share/velto/new.txt"), "new");

  // The first path lands in an existing outside folder, the second would need a new folder there,
  // and the third is refused for its "..". Its place at the end matters, because the check after
  // the loop reads the status of the last round.
  for (const char* entry : {"a/b/l2/evil", "a/b/l2/sub/evil", "a/b/l1/../../evil"}) {
    SCOPED_TRACE(entry);
    testing::write_tar_gz(package, {{"bin/velto", 'f', "newer"}, {entry, 'f', "x"}});
    // The outside folder is a sibling of the prefix, so this record covers it as well.
    const testing::Untouched untouched(prefix);
    status = install_package(package, prefix);
    ASSERT_FALSE(status);
    untouched.expect_unchanged();
  }
  EXPECT_EQ(status.error(), "updater: the package holds a path with \"..\": a/b/l1/../../evil");
  testing::write_tar_gz(package, {{"a/b/l2/evil", 'f', "x"}});
  EXPECT_EQ(install_package(package, prefix).error(),
            "updater: the package writes through a link leading outside the installation: a/b/l2/evil");
}

TEST(InstallPackageTest, AFailureHalfwayRemovesWhatWasStaged) {
  testing::ScratchDir dir;
  const fs::path prefix = dir.path / "prefix", package = dir.path / "p.tar.gz";
  make_installation(prefix);
  // The blocked entry is the last of three, so bin/velto and share/new/a.txt precede it, and the
  // new folder share/new must be gone afterwards too.
  fs::create_directories(prefix / "share/velto/themes");  // a folder where the package puts a file
  testing::write_tar_gz(package, {{"bin/velto", 'f', "new"}, {"share/new/a.txt", 'f', "a"},
                                  {"share/velto/themes", 'f', "x"}});
  const testing::Untouched untouched(prefix);
  const Status status = install_package(package, prefix);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error(), "updater: cannot install into " + prefix.string() + ": " +
                                (prefix / "share/velto/themes").string() + ": a folder is in the way");
  untouched.expect_unchanged();

  testing::write_text(package, "not a tarball");
  // A second record is needed because the archive lies in the recorded parent folder and its bytes
  // have just changed.
  const testing::Untouched not_a_tarball(prefix);
  EXPECT_TRUE(install_package(package, prefix).error().starts_with("updater: the package is"));
  not_a_tarball.expect_unchanged();
}

TEST(InstallPackageTest, UnwritablePrefixFailsCleanly) {
  testing::ScratchDir dir;
  const fs::path prefix = dir.path / "prefix", package = dir.path / "p.tar.gz";
  make_installation(prefix);
  testing::write_tar_gz(package, kNewRelease);
  // After this and the mode change below, the unprivileged user owns share/velto, but 0555 denies
  // even the owner a write. Root would ignore that mode, which is why the install runs in a child
  // process under another user.
  testing::hand_to_unprivileged_user(prefix);
  // bin/ is writable and comes first in the package; share/velto is not.
  fs::permissions(prefix / "share/velto", fs::perms(0555));
  const testing::Untouched untouched(prefix);
  // Only a string comes back from the child, so the result is turned into text there and judged
  // here. "installed" stands for success and fails the starts_with check below.
  const std::string error = testing::run_unprivileged([&] {
    const Status status = install_package(package, prefix);
    return status ? std::string("installed") : status.error();
  });
  EXPECT_TRUE(error.starts_with("updater: cannot install into " + prefix.string() + ": ")) << error;
  EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
  untouched.expect_unchanged();
}

}  // namespace
}  // namespace velto::updater
