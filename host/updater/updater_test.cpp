/*
 * Runs the whole update path against local HTTPS servers, with packages that are really archived
 * and signed for each case. Every table row gets its own installation, then its package and
 * manifest are published, the installation is optionally altered and recorded, and the update
 * runs. A row ends either with exactly the expected installed tree or with the expected error and
 * a prefix that did not change. Servers, keys and the scratch folder belong to the fixture, so
 * each publish() call takes over the same server paths from the row before.
 */
#include "host/updater/updater.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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

// One installed copy of 1.0.6, with the context that updates it.
struct Installation {
  fs::path root;  // holds the prefix and nothing else, unless a case adds it
  fs::path prefix;
  UpdaterContext context;
};

// One table row. Left at its defaults it describes a successful update from 1.0.6 to 1.0.7, so
// whatever a row sets is the one thing that should change the outcome.
struct Case {
  const char* name;
  std::string version = "1.0.7";  // what the manifest offers
  std::string signed_as;          // the trusted comment; empty: "velto <version> linux-x86_64"
  // Replaces one existing file and adds one new file. It leaves out USER_GUIDE.md, so a successful
  // update must also keep files the package does not mention.
  std::vector<TarEntry> package = {{"bin/velto", 'f', "new velto", 0755}, {"share/velto/new.txt", 'f', "new"}};
  Signing signing = Signing::good;
  // A value that starts with "http" is used as a complete address; anything else is a path on the
  // HTTPS test server.
  std::string package_path = "/package.tar.gz";  // as the manifest names it
  std::string raw_manifest;                      // served instead of the built one
  std::function<void(Installation&)> arrange;    // changes the installation before the update
  // Makes update() run the step through run_unprivileged instead of calling it directly.
  bool as_user = false;                          // updated by a user who is not root
  // Such a row is skipped, with a note on stderr, when the tests do not run as root.
  bool needs_root = false;                       // the arrangement takes root
  bool quit_mid_download = false;
  // Compared as a prefix, so a row can leave out trailing text such as the transfer library's own
  // message.
  std::string error;        // how the error starts; empty: installed
  std::string error_names;  // what else the error says
};

// The complete prefix after a successful update. The comparison covers the whole tree, so a
// leftover .velto-update- download makes the row fail just as a missing file does.
const std::map<std::string, std::string> kInstalledTree = {
    {"bin", "folder"},
    {"bin/velto", "file:new velto"},
    {"share", "folder"},
    {"share/velto", "folder"},
    {"share/velto/USER_GUIDE.md", "file:guide"},
    {"share/velto/new.txt", "file:new"},
};

class UpdaterTest : public ::testing::Test {
 protected:
  // The plain HTTP server has a real answer ready, so a client that did follow an http address
  // would get a reply and be counted. The table test ends by requiring a count of zero.
  UpdaterTest() { plain.serve("/plain.tar.gz", {200, "whatever"}); }

  // Builds a 1.0.6 installation under its own name, so rows share neither a prefix nor a
  // dpkg-query script. The context trusts only the test server's CA and the "release" key.
  Installation make_installation(const std::string& name) {
    Installation i{dir.path / name, dir.path / name / "prefix", {}};
    fs::create_directories(i.prefix / "bin");
    fs::create_directories(i.prefix / "share/velto");
    testing::write_text(i.prefix / "bin/velto", "old velto");
    fs::permissions(i.prefix / "bin/velto", fs::perms(0755));
    testing::write_text(i.prefix / "share/velto/USER_GUIDE.md", "guide");
    i.context.endpoint = server.url("/updater.json");
    i.context.pubkey = key.pubkey;
    i.context.current_version = "1.0.6";
    i.context.platform = "linux-x86_64";
    i.context.program = i.prefix / "bin/velto";
    // Lists nothing by default, so the installation counts as unmanaged unless a row swaps the
    // script.
    i.context.dpkg_query = fake_dpkg_query(name, "");
    i.context.trust = TlsTrustForTests::only(server.ca_file());
    return i;
  }

  // A dpkg-query that lists `lines` (none: exit 1, as when nothing matches)
  // and notes each call beside itself.
  fs::path fake_dpkg_query(const std::string& name, const std::string& lines) {
    // The script and its ".calls" log sit outside the prefix, so running it cannot disturb the
    // before-and-after comparison.
    const fs::path script = dir.path / (name + "-dpkg-query");
    // The quoted 'END' stops the shell from expanding anything in `lines`. Non-empty `lines` must
    // end with a newline, or the closing END would be glued to the last entry and not end the
    // text.
    testing::write_text(script, "#!/bin/sh\necho \"$@\" >> '" + script.string() + ".calls'\n" +
                                    (lines.empty() ? "exit 1\n" : "cat <<'END'\n" + lines + "END\n"));
    fs::permissions(script, fs::perms(0755));
    return script;
  }

  // Builds, signs and serves the case's package and manifest.
  void publish(const Case& c) {
    const fs::path package = dir.path / "package.tar.gz";
    testing::write_tar_gz(package, c.package);
    const std::string comment = c.signed_as.empty() ? "velto " + c.version + " linux-x86_64" : c.signed_as;
    std::string signature;
    switch (c.signing) {
      // Both are signed correctly here; for changed_after the served bytes are altered further
      // down, once the signature exists.
      case Signing::good:
      case Signing::changed_after: signature = testing::sign_file(key, package, false, comment); break;
      case Signing::other_key: signature = testing::sign_file(other_key, package, false, comment); break;
      case Signing::legacy: signature = testing::sign_file(key, package, /*legacy=*/true, comment); break;
      // Edits the comment in the finished .minisig file. The signature over the package bytes
      // still matches, so only the separate signature that covers the trusted comment can reveal
      // the change.
      case Signing::tampered_comment: {
        testing::sign_file(key, package, false, comment);
        std::string text = testing::read_text(package.string() + ".minisig");
        text.replace(text.find(comment), comment.size(), "velto 9.9.9 linux-x86_64");
        signature = testing::base64_of(text);
        break;
      }
    }
    std::string bytes = testing::read_text(package);
    // Flips one bit in the middle byte, so the size stays right and only the signature check can
    // object.
    if (c.signing == Signing::changed_after) bytes[bytes.size() / 2] ^= 1;
    server.serve("/package.tar.gz", {200, bytes});
    server.serve("/truncated.tar.gz", {200, bytes, "", bytes.size() / 2});
    // An https address that redirects to http. The target would answer with 200, so the failure
    // has to come from refusing the redirect.
    server.serve("/to-http.tar.gz", {302, "", plain.url("/plain.tar.gz")});
    // Eight bytes every 50 ms keep the transfer going while the quitter thread looks every 10 ms.
    testing::TestResponse drip{200, bytes};  // 160 bytes a second
    drip.drip_bytes = 8;
    drip.drip_pause = std::chrono::milliseconds(50);
    server.serve("/drip.tar.gz", drip);
    // Its row lowers low_speed_seconds to 1, so the transfer is given up quickly instead of after
    // the normal limit.
    testing::TestResponse trickle{200, bytes};  // ten bytes a second
    trickle.drip_bytes = 1;
    trickle.drip_pause = std::chrono::milliseconds(100);
    server.serve("/trickle.tar.gz", trickle);
    std::string url = c.package_path.starts_with("http") ? c.package_path : server.url(c.package_path);
    // Both platforms carry the same signature, but nothing is served at /mac.tar.gz, so picking
    // the wrong platform's entry cannot end in a successful install.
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

  // Updates `i` as the case says; "installed" or the error.
  std::string update(const Case& c, Installation& i) {
    // The context and the quitter thread both refer to this local flag, so the thread has to be
    // joined before the function returns.
    std::atomic<bool> quit{false};
    i.context.cancel = &quit;
    std::thread quitter;
    // The dripped-byte count is captured when the thread is created, before the update starts, so
    // bytes sent for earlier rows do not count as progress.
    if (c.quit_mid_download)
      quitter = std::thread([&, dripped = server.dripped_bytes()] {
        // Quit once the package is partly downloaded into the prefix.
        for (int wait = 0; wait < 500 && !quit; ++wait) {
          // Two signs are needed before quitting: a temporary download in the prefix and new bytes
          // from the server. Either alone could be true before the package is partly downloaded.
          bool downloading = false;
          for (const auto& e : fs::directory_iterator(i.prefix))
            downloading |= e.path().filename().string().starts_with(".velto-update-");
          if (downloading && server.dripped_bytes() > dripped) quit = true;
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // After 500 waits of 10 ms, about five seconds, it quits anyway so that a stalled download
        // cannot hang the test.
        quit = true;
      });
    // Returns plain text rather than a Status, so the direct call and run_unprivileged can share
    // the same step.
    auto step = [&] {
      const Status status = download_and_install(i.context);
      return status ? std::string("installed") : status.error();
    };
    std::string result = c.as_user ? testing::run_unprivileged(step) : step();
    // Ends the polling loop if the update finished first; otherwise the join could wait out the
    // full five seconds.
    quit = true;
    if (quitter.joinable()) quitter.join();
    return result;
  }

  // Declared first because the keys and servers below are built inside it; members are destroyed
  // in reverse, so the folder also outlives them.
  testing::ScratchDir dir;
  testing::SigningKey key = testing::make_signing_key(dir.path, "release");
  // No context ever holds this key's public half; it only signs the package for the wrong-key row.
  testing::SigningKey other_key = testing::make_signing_key(dir.path, "other");
  testing::TestHttpsServer server{dir.path};
  testing::TestHttpsServer plain{dir.path, /*plain_http=*/true};
};

// The expected texts pin down which check refuses. The rows with an unexpected signed_as are
// validly signed with the right key, so only comparing the trusted comment with the offer can stop
// them: a genuine 1.0.5 package offered as 1.0.9 must not install over 1.0.6. The oversize
// manifest has 1,048,576 bytes of notes alone, so the JSON around them pushes it past 1 MiB.
TEST_F(UpdaterTest, ChecksDownloadsVerifiesAndInstalls) {
  const std::string plain_url = plain.url("/plain.tar.gz");
  // Comes first in the packages that are to be refused, so a refusal must also leave the old
  // bin/velto in place although a valid replacement preceded the bad entry.
  const TarEntry new_velto{"bin/velto", 'f', "new velto", 0755};
  const Case cases[] = {
      {.name = "newer version"},
      {.name = "a download a killed run left is removed",
       .arrange = [](Installation& i) { testing::write_text(i.prefix / ".velto-update-Ab12Cd", "partial"); }},
      {.name = "no newer version", .version = "1.0.6", .error = "updater: no update is available"},
      {.name = "bad signature", .signing = Signing::changed_after,
       .error = "updater: the package signature is not valid"},
      {.name = "wrong key id", .signing = Signing::other_key,
       .error = "updater: the package is signed with another key"},
      {.name = "legacy Ed signature", .signing = Signing::legacy,
       .error = "updater: the signature algorithm is not accepted"},
      {.name = "tampered trusted comment", .signing = Signing::tampered_comment,
       .error = "updater: the trusted comment signature is not valid"},
      {.name = "an older signed release offered as newer", .version = "1.0.9", .signed_as = "velto 1.0.5 linux-x86_64",
       .error = "updater: the package is signed as \"velto 1.0.5 linux-x86_64\", not as \"velto 1.0.9 linux-x86_64\""},
      {.name = "a signed package for another platform", .signed_as = "velto 1.0.7 darwin-aarch64",
       .error = "updater: the package is signed as \"velto 1.0.7 darwin-aarch64\""},
      {.name = "a signed package of another program", .signed_as = "other 1.0.7 linux-x86_64",
       .error = "updater: the package is signed as \"other 1.0.7 linux-x86_64\""},
      {.name = "a signature that names no release", .signed_as = "velto test package",
       .error = "updater: the package is signed as \"velto test package\""},
      {.name = "http package address", .package_path = plain_url,
       .error = "updater: the package address is not https"},
      {.name = "redirect to http", .package_path = "/to-http.tar.gz",
       .error = "updater: the package download failed: "},
      {.name = "truncated download", .package_path = "/truncated.tar.gz",
       .error = "updater: the package download failed: "},
      {.name = "a server that trickles", .package_path = "/trickle.tar.gz",
       .arrange = [](Installation& i) { i.context.package_limits.low_speed_seconds = 1; },
       .error = "updater: the package download failed: Operation too slow"},
      {.name = "quit mid-download", .package_path = "/drip.tar.gz", .quit_mid_download = true,
       .error = kCancelled},
      {.name = "oversize manifest",
       .raw_manifest = R"({"version": "1.0.7", "notes": ")" + std::string(size_t(1) << 20, 'x') + "\"}",
       .error = "updater: the manifest is larger than 1 MiB"},
      {.name = "invalid JSON", .raw_manifest = R"({"version": "1.0.7", )",
       .error = "updater: the manifest is not valid JSON"},
      {.name = "archive with ../ entry", .package = {new_velto, {"../escaped", 'f', "x"}},
       .error = "updater: the package holds a path with \"..\": ../escaped"},
      {.name = "an entry named .", .package = {new_velto, {".", 'f', "no name"}},
       .error = "updater: the package holds an entry with no name of its own: ."},
      {.name = "a link chain in the package",
       .package = {new_velto, {"a/b/l1", 'l', "../.."}, {"a/b/l2", 'l', "l1/../outside"}},
       .error = "updater: the package holds a link that leaves its folder: a/b/l1"},
      {.name = "a link chain already in the prefix", .package = {new_velto, {"a/b/l2/evil", 'f', "x"}},
       .arrange =
           [](Installation& i) {
             // Read as text, a/b/l1/../outside seems to stay in a/b. On disk l1 leads to the
             // prefix, its ".." is the root folder, and l2 therefore ends in root/outside. That
             // folder exists, so a write through the link would succeed if it were not refused.
             fs::create_directories(i.prefix / "a/b");
             fs::create_directories(i.root / "outside");
             fs::create_symlink("../..", i.prefix / "a/b/l1");
             fs::create_symlink("l1/../outside", i.prefix / "a/b/l2");
           },
       .error = "updater: the package writes through a link leading outside the installation: a/b/l2/evil"},
      {.name = "a rename failing partway",
       .package = {new_velto, {"share/velto/USER_GUIDE.md", 'f', "new guide"}},
       .arrange =
           [](Installation& i) {
             // bin/velto is replaced first; root's guide in a sticky folder cannot be.
             testing::hand_to_unprivileged_user(i.prefix);
             // In a sticky folder a user may create files but may rename or replace only their
             // own, unless they own the folder. Both the folder and the guide therefore go to
             // root. The update can stage files and replace bin/velto, then fails on the guide,
             // and the unchanged-tree check requires bin/velto to be restored.
             ASSERT_EQ(lchown((i.prefix / "share/velto").c_str(), 0, 0), 0);
             ASSERT_EQ(chmod((i.prefix / "share/velto").c_str(), 01777), 0);
             ASSERT_EQ(lchown((i.prefix / "share/velto/USER_GUIDE.md").c_str(), 0, 0), 0);
           },
       .as_user = true, .needs_root = true, .error = "updater: cannot install into ",
       .error_names = "share/velto/USER_GUIDE.md: Operation not permitted"},
      {.name = "a linked prefix that dpkg lists",
       .arrange =
           [this](Installation& i) {
             // dpkg unpacked it through "opt", a link to the folder that holds it.
             fs::create_symlink(".", i.root / "opt");
             // The listed path runs through "opt" while the context's program path does not, so
             // comparing the two as text would miss the match although they name the same file.
             i.context.dpkg_query = fake_dpkg_query(i.root.filename().string() + "-listed",
                                                    "velto: " + (i.root / "opt/prefix/bin/velto").string() + "\n");
           },
       .error = kManagedInstallation},
      {.name = "a tarball root unpacked, started by a user",
       .arrange =
           [](Installation& i) {
             // When the tests run as root, the unprivileged user already cannot write here.
             // Otherwise the same user owns the files, so the write permission is removed instead.
             if (testing::running_as_root()) return;  // root's files are not the user's
             fs::permissions(i.prefix, fs::perms(0555));
             fs::permissions(i.prefix / "bin", fs::perms(0555));
           },
       .as_user = true, .error = kNotWritable},
  };
  for (size_t n = 0; n < std::size(cases); ++n) {
    const Case& c = cases[n];
    SCOPED_TRACE(c.name);
    if (c.needs_root && !testing::running_as_root()) {
      std::fprintf(stderr, "skipped without root: %s\n", c.name);
      continue;
    }
    Installation installation = make_installation("row-" + std::to_string(n));
    publish(c);
    // Runs before the tree is recorded, so links, owners and modes set by the row count as the
    // starting state and not as a change made by the update.
    if (c.arrange) c.arrange(installation);
    const testing::Untouched untouched(installation.prefix);
    const std::string result = update(c, installation);
    if (c.error.empty()) {
      EXPECT_EQ(result, "installed");
      EXPECT_EQ(testing::snapshot(installation.prefix), kInstalledTree);
    } else {
      EXPECT_TRUE(result.starts_with(c.error)) << result;
      // An empty error_names is found at position 0, so rows that leave it out pass this check.
      EXPECT_NE(result.find(c.error_names), std::string::npos) << result;
      untouched.expect_unchanged();
    }
  }
  // Covers all rows together: neither the http package address nor the redirect may reach the
  // plain server.
  EXPECT_EQ(plain.request_count(), 0u);
}

TEST_F(UpdaterTest, CheckReportsTheOfferOrNothingAndAsksDpkgOnlyForAnOffer) {
  Installation installation = make_installation("check");
  // The script creates this log on its first call, so a missing file means it was never run.
  const fs::path dpkg_calls = installation.context.dpkg_query.string() + ".calls";
  publish({.name = "same", .version = "1.0.6"});
  auto offer = check_for_update(installation.context);
  ASSERT_TRUE(offer) << offer.error();
  EXPECT_FALSE(offer->has_value());
  EXPECT_FALSE(fs::exists(dpkg_calls));  // start-up pays nothing for it

  publish({.name = "newer"});
  offer = check_for_update(installation.context);
  ASSERT_TRUE(offer) << offer.error();
  ASSERT_TRUE(offer->has_value());
  EXPECT_EQ((*offer)->version, "1.0.7");
  EXPECT_EQ((*offer)->notes, "Fixes");
  // The exact match shows that dpkg-query ran once for this offer and that the pattern reached it
  // unexpanded.
  EXPECT_EQ(testing::read_text(dpkg_calls), "-S */velto\n");

  // An installation the user cannot write is refused before anything is fetched.
  const size_t requests = server.request_count();
  // Taking away write permission matters when the tests do not run as root; as root, the check
  // below runs as another user.
  fs::permissions(installation.prefix, fs::perms(0555));
  fs::permissions(installation.prefix / "bin", fs::perms(0555));
  const std::string error = testing::run_unprivileged([&] {
    auto offer = check_for_update(installation.context);
    return offer ? std::string("checked") : offer.error();
  });
  EXPECT_EQ(error, kNotWritable);
  // An equal count shows that not even the manifest was requested.
  EXPECT_EQ(server.request_count(), requests);
}

}  // namespace
}  // namespace velto::updater
