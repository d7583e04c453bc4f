/*
 * Exercises the bundle rules that need no network: recognising a bundle from a program path, and
 * deciding whether the user may update it. The second part works on a real directory tree under
 * /tmp, since ownership, mode bits and links are read from the file system.
 */
#include "host/app_bundle_update.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "host/updater/package_install.h"

namespace fs = std::filesystem;

namespace velto {
namespace {

TEST(AppBundleOf, Table) {
  struct Case {
    const char* program;
    const char* bundle;  // null: not in a bundle
  } cases[] = {
      {"/Applications/Velto.app/Contents/MacOS/velto", "/Applications/Velto.app"},
      {"/Users/ann/Applications/Velto Beta.app/Contents/MacOS/velto", "/Users/ann/Applications/Velto Beta.app"},
      {"/Users/ann/src/velto/build/bin/velto", nullptr},
      {"/Applications/Velto/Contents/MacOS/velto", nullptr},
      {"/Applications/Velto.app/Contents/Resources/velto", nullptr},
      {"velto", nullptr},
  };
  for (const auto& c : cases) {
    const auto bundle = app_bundle_of(c.program);
    // value_or turns a missing bundle into an ordinary mismatch, where dereferencing an empty
    // optional would be undefined.
    if (!c.bundle) EXPECT_FALSE(bundle.has_value()) << c.program;
    else EXPECT_EQ(bundle.value_or("<none>"), fs::path(c.bundle)) << c.program;
  }
}

class BundleTest : public ::testing::Test {
 protected:
  // Builds the smallest tree that passes: the bundle, Contents and MacOS, all owned by the user
  // running the test.
  void SetUp() override {
    char name[] = "/tmp/velto-bundle-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    root_ = name;
    bundle_ = root_ / "Velto.app";
    fs::create_directories(bundle_ / "Contents" / "MacOS");
  }
  // Write permission on Contents comes back first, because without it an ordinary user could not
  // delete MacOS inside. The error_code overloads keep cleanup from throwing.
  void TearDown() override {
    std::error_code error;
    fs::permissions(bundle_ / "Contents", fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(root_, error);
  }
  fs::path root_, bundle_;
};

TEST_F(BundleTest, TheUsersOwnBundleMayBeUpdated) { EXPECT_TRUE(check_user_may_update_bundle(bundle_)); }

TEST_F(BundleTest, ABundleTheUserCannotWriteIsRefused) {
  // What an administrator's copy in /Applications looks like to the user.
  if (geteuid() == 0) {
    // Mode bits do not stop root, so under root the test gives Contents to another uid and the
    // ownership comparison has to refuse it.
    ASSERT_EQ(chown((bundle_ / "Contents").c_str(), 4242, 4242), 0);
  } else {
    // The bundle directory itself stays writable, so the refusal must come from the check of
    // Contents.
    fs::permissions(bundle_ / "Contents", fs::perms::owner_write, fs::perm_options::remove);
  }
  const Status allowed = check_user_may_update_bundle(bundle_);
  ASSERT_FALSE(allowed);
  EXPECT_EQ(allowed.error(), updater::kManagedInstallation);
}

TEST_F(BundleTest, AMissingOrLinkedBundleIsRefused) {
  EXPECT_FALSE(check_user_may_update_bundle(root_ / "Other.app"));
  // The link's target is the very bundle the first test accepts; only being a link makes it fail.
  fs::create_directory_symlink(bundle_, root_ / "Link.app");
  EXPECT_FALSE(check_user_may_update_bundle(root_ / "Link.app"));
}

}  // namespace
}  // namespace velto
