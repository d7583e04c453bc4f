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
      {"absolute link", {good, {"bin/sh", 'l', "/bin/sh"}},
       "updater: the package holds a link leading outside the installation: bin/sh"},
      {"link climbing out", {good, {"share/out", 'l', "../../etc"}},
       "updater: the package holds a link leading outside the installation: share/out"},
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
    const auto before = testing::snapshot(prefix);
    testing::write_tar_gz(package, c.entries);
    const Status status = install_package(package, prefix);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), c.error);
    EXPECT_EQ(testing::snapshot(prefix), before);
    EXPECT_FALSE(fs::exists(dir.path / "evil"));
  }
}

TEST(InstallPackageTest, AFailureHalfwayRemovesWhatWasStaged) {
  testing::ScratchDir dir;
  const fs::path prefix = dir.path / "prefix", package = dir.path / "p.tar.gz";
  make_installation(prefix);
  fs::create_directories(prefix / "share/velto/themes");  // a folder where the package puts a file
  const auto before = testing::snapshot(prefix);
  testing::write_tar_gz(package, {{"bin/velto", 'f', "new"}, {"share/new/a.txt", 'f', "a"},
                                  {"share/velto/themes", 'f', "x"}});
  const Status status = install_package(package, prefix);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error(), "updater: cannot install into " + prefix.string() + ": " +
                                (prefix / "share/velto/themes").string() + ": a folder is in the way");
  EXPECT_EQ(testing::snapshot(prefix), before);

  testing::write_text(package, "not a tarball");
  EXPECT_TRUE(install_package(package, prefix).error().starts_with("updater: the package is"));
  EXPECT_EQ(testing::snapshot(prefix), before);
}

TEST(InstallPackageTest, UnwritablePrefixFailsCleanly) {
  testing::ScratchDir dir;
  const fs::path prefix = dir.path / "prefix", package = dir.path / "p.tar.gz";
  make_installation(prefix);
  testing::write_tar_gz(package, kNewRelease);
  testing::hand_to_unprivileged_user(prefix);
  // bin/ is writable and comes first in the package; share/velto is not.
  fs::permissions(prefix / "share/velto", fs::perms(0555));
  const auto before = testing::snapshot(prefix);
  const std::string error = testing::run_unprivileged([&] {
    const Status status = install_package(package, prefix);
    return status ? std::string("installed") : status.error();
  });
  EXPECT_TRUE(error.starts_with("updater: cannot install into " + prefix.string() + ": ")) << error;
  EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
  EXPECT_EQ(testing::snapshot(prefix), before);
}

TEST(CheckUserMayUpdateTest, OnlyAnInstallationTheUserOwnsAndNoPackageLists) {
  testing::ScratchDir dir;
  const fs::path prefix = dir.path / "opt/velto", dpkg = dir.path / "dpkg-info";
  make_installation(prefix);
  fs::create_directories(dpkg);
  testing::write_text(dpkg / "other.list", "/usr/bin/other\n");
  const fs::path program = prefix / "bin/velto";
  EXPECT_EQ(installation_prefix(program), prefix);

  const Status own = check_user_may_update(program, dpkg);
  EXPECT_TRUE(own) << own.error();

  testing::write_text(dpkg / "velto.list", "/.\n" + prefix.string() + "\n" + program.string() + "\n");
  const Status listed = check_user_may_update(program, dpkg);
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error(), kManagedInstallation);
  fs::remove(dpkg / "velto.list");

  testing::write_text(dir.path / "velto", "a program outside any bin/");
  EXPECT_EQ(check_user_may_update(dir.path / "velto", dpkg).error(), kManagedInstallation);

  // Owned by someone else (as root), or not writable by its owner.
  const std::string verdict = testing::run_unprivileged([&] {
    const Status status = check_user_may_update(program, dpkg);
    return status ? std::string("may update") : status.error();
  });
  EXPECT_EQ(verdict, testing::running_as_root() ? kManagedInstallation : "may update");
  fs::permissions(prefix, fs::perms(0555));
  fs::permissions(prefix / "bin", fs::perms(0555));
  const std::string read_only = testing::run_unprivileged([&] {
    const Status status = check_user_may_update(program, dpkg);
    return status ? std::string("may update") : status.error();
  });
  EXPECT_EQ(read_only, kManagedInstallation);
}

}  // namespace
}  // namespace velto::updater
