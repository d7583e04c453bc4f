#include "host/updater/updater.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "host/updater/package_install.h"
#include "host/updater/test_server.h"
#include "host/updater/test_support.h"

// The cases name only the fields they change; the rest keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace velto::updater {
namespace {

namespace fs = std::filesystem;
using testing::TarEntry;

// How the case's package is signed.
enum class Signing { good, changed_after, other_key, legacy, tampered_comment };

struct Case {
  const char* name;
  std::string version = "1.0.7";
  std::vector<TarEntry> package = {{"bin/velto", 'f', "new velto", 0755}, {"share/velto/new.txt", 'f', "new"}};
  Signing signing = Signing::good;
  std::string package_path = "/velto-1.0.7-linux-x86_64.tar.gz";  // as the manifest names it
  std::string raw_manifest;                                        // served instead of the built one
  std::string error;                                               // empty: installed
};

class UpdaterTest : public ::testing::Test {
 protected:
  UpdaterTest() {
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share/velto");
    fs::create_directories(dir.path / "dpkg-info");
    testing::write_text(prefix / "bin/velto", "old velto");
    testing::write_text(prefix / "share/velto/USER_GUIDE.md", "guide");
    plain.serve("/plain.tar.gz", {200, "whatever"});
    context.endpoint = server.url("/updater.json");
    context.pubkey = key.pubkey;
    context.current_version = "1.0.6";
    context.platform = "linux-x86_64";
    context.program = prefix / "bin/velto";
    context.dpkg_info_dir = dir.path / "dpkg-info";
    context.trust = TlsTrustForTests::only(server.ca_file());
  }

  // Builds, signs and serves the case's package and manifest.
  void publish(const Case& c) {
    const fs::path package = dir.path / "package.tar.gz";
    testing::write_tar_gz(package, c.package);
    std::string signature;
    switch (c.signing) {
      case Signing::good:
      case Signing::changed_after: signature = testing::sign_file(key, package); break;
      case Signing::other_key: signature = testing::sign_file(other_key, package); break;
      case Signing::legacy: signature = testing::sign_file(key, package, /*legacy=*/true); break;
      case Signing::tampered_comment: {
        testing::sign_file(key, package, false, "velto 1.0.7");
        std::string text = testing::read_text(package.string() + ".minisig");
        text.replace(text.find("velto 1.0.7"), 11, "velto 9.9.9");
        signature = testing::base64_of(text);
        break;
      }
    }
    std::string bytes = testing::read_text(package);
    if (c.signing == Signing::changed_after) bytes[bytes.size() / 2] ^= 1;
    server.serve("/velto-1.0.7-linux-x86_64.tar.gz", {200, bytes});
    server.serve("/truncated.tar.gz", {200, bytes, "", bytes.size() / 2});
    server.serve("/to-http.tar.gz", {302, "", plain.url("/plain.tar.gz")});
    std::string url = c.package_path.starts_with("http") ? c.package_path : server.url(c.package_path);
    const nlohmann::json manifest = {
        {"version", c.version},
        {"notes", "Fixes"},
        {"pub_date", "2026-12-01T10:00:00Z"},
        {"platforms",
         {{"linux-x86_64", {{"url", url}, {"signature", signature}}},
          {"darwin-aarch64", {{"url", server.url("/mac.tar.gz")}, {"signature", signature}}}}},
    };
    server.serve("/updater.json", {200, c.raw_manifest.empty() ? manifest.dump() : c.raw_manifest});
  }

  testing::ScratchDir dir;
  fs::path prefix = dir.path / "prefix";
  testing::SigningKey key = testing::make_signing_key(dir.path, "release");
  testing::SigningKey other_key = testing::make_signing_key(dir.path, "other");
  testing::TestHttpsServer server{dir.path};
  testing::TestHttpsServer plain{dir.path, /*plain_http=*/true};
  UpdaterContext context;
};

TEST_F(UpdaterTest, ChecksDownloadsVerifiesAndInstalls) {
  const std::string plain_url = plain.url("/plain.tar.gz");
  const Case cases[] = {
      {.name = "newer version"},
      {.name = "no newer version", .version = "1.0.6", .error = "updater: no update is available"},
      {.name = "bad signature", .signing = Signing::changed_after,
       .error = "updater: the package signature is not valid"},
      {.name = "wrong key id", .signing = Signing::other_key,
       .error = "updater: the package is signed with another key"},
      {.name = "legacy Ed signature", .signing = Signing::legacy,
       .error = "updater: the signature algorithm is not accepted"},
      {.name = "tampered trusted comment", .signing = Signing::tampered_comment,
       .error = "updater: the trusted comment signature is not valid"},
      {.name = "http package address", .package_path = plain_url,
       .error = "updater: the package address is not https"},
      {.name = "redirect to http", .package_path = "/to-http.tar.gz",
       .error = "updater: the package download failed: "},
      {.name = "truncated download", .package_path = "/truncated.tar.gz",
       .error = "updater: the package download failed: "},
      {.name = "oversize manifest",
       .raw_manifest = R"({"version": "1.0.7", "notes": ")" + std::string(size_t(1) << 20, 'x') + "\"}",
       .error = "updater: the manifest is larger than 1 MiB"},
      {.name = "invalid JSON", .raw_manifest = R"({"version": "1.0.7", )",
       .error = "updater: the manifest is not valid JSON"},
      {.name = "archive with ../ entry",
       .package = {{"bin/velto", 'f', "new velto", 0755}, {"../escaped", 'f', "x"}},
       .error = "updater: the package holds a path with \"..\": ../escaped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    publish(c);
    const auto before = testing::snapshot(prefix);
    const Status status = download_and_install(context);
    if (c.error.empty()) {
      ASSERT_TRUE(status) << status.error();
      auto after = before;
      after["bin/velto"] = "file:new velto";
      after["share/velto/new.txt"] = "file:new";
      EXPECT_EQ(testing::snapshot(prefix), after);
      testing::write_text(prefix / "bin/velto", "old velto");
      fs::remove(prefix / "share/velto/new.txt");
    } else {
      ASSERT_FALSE(status);
      EXPECT_TRUE(status.error().starts_with(c.error)) << status.error();
      EXPECT_EQ(testing::snapshot(prefix), before);  // nothing installed, no download left behind
      EXPECT_FALSE(fs::exists(dir.path / "escaped"));
    }
  }
  EXPECT_EQ(plain.request_count(), 0u);
}

TEST_F(UpdaterTest, CheckReportsTheOfferOrNothing) {
  publish({.name = "newer"});
  auto offer = check_for_update(context);
  ASSERT_TRUE(offer) << offer.error();
  ASSERT_TRUE(offer->has_value());
  EXPECT_EQ((*offer)->version, "1.0.7");
  EXPECT_EQ((*offer)->notes, "Fixes");

  publish({.name = "same", .version = "1.0.6"});
  offer = check_for_update(context);
  ASSERT_TRUE(offer) << offer.error();
  EXPECT_FALSE(offer->has_value());
}

TEST_F(UpdaterTest, AnInstallationTheUserMayNotChangeIsLeftToThePackageManager) {
  publish({.name = "newer"});
  const auto before = testing::snapshot(prefix);
  testing::write_text(context.dpkg_info_dir / "velto.list", context.program.string() + "\n");
  auto offer = check_for_update(context);
  ASSERT_FALSE(offer);
  EXPECT_EQ(offer.error(), kManagedInstallation);
  const Status installed = download_and_install(context);
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error(), kManagedInstallation);
  fs::remove(context.dpkg_info_dir / "velto.list");

  // Unwritable prefix: refused before anything is fetched.
  fs::permissions(prefix, fs::perms(0555));
  fs::permissions(prefix / "bin", fs::perms(0555));
  const std::string error = testing::run_unprivileged([&] {
    auto offer = check_for_update(context);
    return offer ? std::string("checked") : offer.error();
  });
  EXPECT_EQ(error, kManagedInstallation);
  EXPECT_EQ(server.request_count(), 0u);
  EXPECT_EQ(testing::snapshot(prefix), before);
}

}  // namespace
}  // namespace velto::updater
