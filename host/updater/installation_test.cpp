/*
 * Checks which installations may be updated in place and which leftover downloads are removed,
 * using real files, links and locks in scratch folders. The tests build a small prefix with
 * make_installation, then vary its permissions, what a scripted dpkg-query prints, or the names,
 * types and locks of files in it. Refusals are compared by their exact text. Some results depend
 * on the machine: the real dpkg-query is asked only where it exists, and root gets different
 * answers about ownership.
 */
#include "host/updater/installation.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "host/updater/test_support.h"

namespace velto::updater {
namespace {

namespace fs = std::filesystem;

// The program is never run here; its place, owner and access are what the checks look at.
void make_installation(const fs::path& prefix) {
  fs::create_directories(prefix / "bin");
  testing::write_text(prefix / "bin/velto", "velto");
  fs::permissions(prefix / "bin/velto", fs::perms(0755));
}

// A dpkg-query that answers `-S` with `lines` (none: exit 1, as dpkg-query
// does when no package lists a match) and notes each call in `calls`.
fs::path fake_dpkg_query(const fs::path& dir, const std::string& lines) {
  const fs::path script = dir / "dpkg-query";
  // The quoted 'END' keeps the shell from expanding anything in the lines. The last line needs its
  // own newline, or END would not stand alone and close the text.
  testing::write_text(script, "#!/bin/sh\necho \"$@\" >> '" + (dir / "calls").string() + "'\n" +
                                  (lines.empty() ? "exit 1\n" : "cat <<'END'\n" + lines + "END\n"));
  fs::permissions(script, fs::perms(0755));
  return script;
}

// Turns success and refusal into one kind of text, so a table can expect either.
std::string verdict(const Status& status) { return status ? "may update" : status.error(); }

TEST(OwnedPrefixTest, OnlyAnInstallationTheUserOwnsAndWrites) {
  testing::ScratchDir dir;
  const fs::path prefix = dir.path / "opt/velto", program = prefix / "bin/velto";
  make_installation(prefix);
  EXPECT_EQ(installation_prefix(program), prefix);
  auto own = owned_prefix(program);
  ASSERT_TRUE(own) << own.error();
  // owned_prefix resolves links, so the expected path is resolved too, in case the scratch folder
  // lies behind one.
  EXPECT_EQ(*own, fs::canonical(prefix));

  // This file exists and can be resolved; it is refused because its folder is not named bin.
  testing::write_text(dir.path / "velto", "a program outside any bin/");
  EXPECT_EQ(owned_prefix(dir.path / "velto").error(), kNotInPrefix);

  // A tarball a user unpacked as root, or one its owner cannot write: not the
  // package manager's, whatever tells the user so.
  auto as_user = [&](const fs::path& p) {
    // Root passes write checks whatever the mode bits say, so the question is asked as an ordinary
    // user.
    return testing::run_unprivileged([&] {
      auto prefix = owned_prefix(p);
      return prefix ? std::string("may update") : prefix.error();
    });
  };
  // Under root the files belong to root and the ordinary user owns none of them; otherwise the
  // user who made them may update.
  EXPECT_EQ(as_user(program), testing::running_as_root() ? kNotWritable : "may update");
  // For an ordinary user the owner still matches, so here the missing write permission alone
  // causes the refusal.
  fs::permissions(prefix, fs::perms(0555));
  fs::permissions(prefix / "bin", fs::perms(0555));
  EXPECT_EQ(as_user(program), kNotWritable);

  // The system's own tree (root's, under /usr) is the package manager's.
  if (fs::exists("/usr/bin/dpkg-query") && testing::running_as_root()) {
    // The path is under /usr but not /usr/local, so the failed ownership check names the package
    // manager instead of missing write access.
    EXPECT_EQ(as_user("/usr/bin/dpkg-query"), kManagedInstallation);
  }

  for (const char* refusal : {kManagedInstallation, kNotWritable, kNotInPrefix}) EXPECT_TRUE(is_refusal(refusal));
  // A network failure may pass, so it must not count as a refusal.
  EXPECT_FALSE(is_refusal("updater: the manifest download failed: Could not resolve host"));
}

TEST(PackageListsTest, ComparesWherePathsReallyLead) {
  testing::ScratchDir dir;
  const fs::path real = dir.path / "srv/opt/velto", program = real / "bin/velto";
  make_installation(real);
  // The target is relative to the folder holding the link: opt/velto/bin/velto leads to
  // srv/opt/velto/bin/velto, the same file as program.
  fs::create_symlink("srv/opt", dir.path / "opt");  // dpkg unpacked through /opt -> /srv/opt
  const std::string through_link = (dir.path / "opt/velto/bin/velto").string();
  struct Case {
    const char* name;
    std::string lines;
    std::string verdict;
  } cases[] = {
      {"listed through a linked folder", "velto: " + through_link + "\n", kManagedInstallation},
      {"listed as it is", "velto: " + program.string() + "\n", kManagedInstallation},
      {"among several", "other: /usr/bin/velto\nvelto, velto-extra: " + through_link + "\n", kManagedInstallation},
      {"a diverted copy", "diversion by local from: " + through_link + "\n", kManagedInstallation},
      {"another file of that name", "other: /usr/share/doc/velto\nother: " + (dir.path / "opt/velto").string() + "\n",
       "may update"},
      {"nothing listed", "", "may update"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written anew with each case's answer. With no lines it exits with 1, which means nothing
    // matched and not that the question failed.
    const fs::path query = fake_dpkg_query(dir.path, c.lines);
    EXPECT_EQ(verdict(check_no_package_lists(program, query)), c.verdict);
  }
  // Asked for files of the program's name, found wherever dpkg put them.
  EXPECT_NE(testing::read_text(dir.path / "calls").find("-S */velto"), std::string::npos);
  // With no executable to ask, the check succeeds without running anything.
  EXPECT_EQ(verdict(check_no_package_lists(program, dir.path / "no-dpkg-query")), "may update");
  // The real one, where there is one: dpkg lists dpkg-query.
  if (access("/usr/bin/dpkg-query", X_OK) == 0) {
    EXPECT_EQ(verdict(check_no_package_lists("/usr/bin/dpkg-query", "/usr/bin/dpkg-query")), kManagedInstallation);
  }
}

TEST(StaleDownloadsTest, RemovesOnlyItsOwnUnlockedDownloads) {
  testing::ScratchDir dir;
  const fs::path prefix = dir.path / "prefix";
  make_installation(prefix);
  // Only the first of these is removed. The second gets locked below, "x" and "abcdefg" have one
  // and seven characters where six are required, and the last two do not start with the download
  // name.
  for (const char* name : {".velto-update-a1B2c3", ".velto-update-Zz9Yy8", ".velto-update-x", ".velto-update-abcdefg",
                           ".velto-new-a1B2c3", "velto-update-a1B2c3"})
    testing::write_text(prefix / name, "partial");
  // "dir123" and "link12" have six characters, so both names match and the type has to protect
  // them: the folder is not a regular file, and the link is not followed when opened.
  fs::create_directory(prefix / ".velto-update-dir123");
  fs::create_symlink("bin/velto", prefix / ".velto-update-link12");
  // A download still running holds its lock (flock: even against this process).
  const int running = open((prefix / ".velto-update-Zz9Yy8").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(running, LOCK_EX), 0);
  remove_stale_downloads(prefix);
  // Closing gives up the lock, so it has to wait until the removal has run.
  close(running);
  const std::map<std::string, std::string> expected = {
      {"bin", "folder"},
      {"bin/velto", "file:velto"},
      {".velto-update-Zz9Yy8", "file:partial"},
      {".velto-update-x", "file:partial"},
      {".velto-update-abcdefg", "file:partial"},
      {".velto-new-a1B2c3", "file:partial"},
      {"velto-update-a1B2c3", "file:partial"},
      {".velto-update-dir123", "folder"},
      {".velto-update-link12", "link:bin/velto"},
  };
  // Comparing the whole tree also shows that the link's target was left alone.
  EXPECT_EQ(testing::snapshot(prefix), expected);
}

}  // namespace
}  // namespace velto::updater
