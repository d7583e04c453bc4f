/*
 * Runs parsing and verification against keys and signatures made on the spot in a scratch folder,
 * and parses the built-in release key. One table pairs signatures with files and expects either
 * acceptance or an exact error. Malformed input is tested separately, since it must already fail
 * in the parsers.
 */
#include "host/updater/minisign.h"

#include <gtest/gtest.h>

#include "host/app_config.h"
#include "host/updater/test_support.h"

#include <sodium.h>

namespace velto::updater {
namespace {

using testing::base64_of;
using testing::read_text;

// The trusted comment line of a ".minisig" text, replaced.
std::string with_trusted_comment(const std::string& base64_sig, const std::string& comment) {
  auto sig_text = std::string();
  {
    std::vector<unsigned char> raw(base64_sig.size());
    size_t length = 0;
    sodium_base642bin(raw.data(), raw.size(), base64_sig.data(), base64_sig.size(), nullptr, &length, nullptr,
                      sodium_base64_VARIANT_ORIGINAL);
    sig_text.assign(raw.begin(), raw.begin() + long(length));
  }
  // The search starts after the first line because "untrusted comment: " itself contains "trusted
  // comment: ".
  const size_t start = sig_text.find("trusted comment: ", sig_text.find('\n'));
  const size_t end = sig_text.find('\n', start);
  // Both signature lines stay as they were, so the global signature no longer matches the new
  // comment.
  sig_text.replace(start, end - start, "trusted comment: " + comment);
  return base64_of(sig_text);
}

TEST(MinisignTest, ChecksSignatureKeyAlgorithmAndTrustedComment) {
  testing::ScratchDir dir;
  const auto key = testing::make_signing_key(dir.path, "release");
  const auto other = testing::make_signing_key(dir.path, "other");
  const auto package = dir.path / "package.tar.gz";
  testing::write_text(package, "the package bytes");
  const std::string good = testing::sign_file(key, package);
  const std::string by_other = testing::sign_file(other, package);
  const std::string legacy = testing::sign_file(key, package, /*legacy=*/true);
  const auto tampered_copy = dir.path / "tampered.tar.gz";
  // One byte longer than the signed package, so its digest differs while the signature stays well
  // formed.
  testing::write_text(tampered_copy, "the package bytes!");

  struct Case {
    const char* name;
    std::string signature;
    std::filesystem::path file;
    std::string error;  // empty: accepted
  } cases[] = {
      {"valid prehashed signature", good, package, ""},
      {"changed package", good, tampered_copy, "updater: the package signature is not valid"},
      {"another key", by_other, package, "updater: the package is signed with another key"},
      {"legacy Ed signature", legacy, package, "updater: the signature algorithm is not accepted"},
      {"tampered trusted comment", with_trusted_comment(good, "velto 9.9.9"), package,
       "updater: the trusted comment signature is not valid"},
  };
  // Every case is checked against the first key, so the signature made by the other one fails on
  // its key id.
  auto public_key = parse_public_key(key.pubkey);
  ASSERT_TRUE(public_key) << public_key.error();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto sig = parse_signature(c.signature);
    // Refused cases must parse too, which shows that the refusal comes from verify_file.
    ASSERT_TRUE(sig) << sig.error();
    const Status status = verify_file(c.file, *sig, *public_key);
    if (c.error.empty()) {
      EXPECT_TRUE(status) << status.error();
    } else {
      ASSERT_FALSE(status);
      EXPECT_EQ(status.error(), c.error);
    }
  }
}

TEST(MinisignTest, RefusesMalformedKeysAndSignatures) {
  EXPECT_FALSE(parse_public_key("not base64 at all!"));
  // "RWQ=" decodes to just the letters "Ed", so the key type is right but 2 bytes stand where 42
  // are needed.
  EXPECT_FALSE(parse_public_key(base64_of("untrusted comment: x\nRWQ=\n")));
  EXPECT_FALSE(parse_public_key(base64_of("no comment line\n")));
  // The layout of four lines is right, but each "AAAA" decodes to 3 bytes instead of 74 and 64.
  EXPECT_FALSE(parse_signature(base64_of("untrusted comment: x\nAAAA\ntrusted comment: y\nAAAA\n")));
  EXPECT_FALSE(parse_signature(base64_of("untrusted comment: x\n")));
}

TEST(MinisignTest, BuiltInReleaseKeyIsAMinisignPublicKey) {
  // The fixed length catches a key that was cut or extended; parsing then checks its structure.
  EXPECT_EQ(app_config::kUpdater.pubkey.size(), 152u);
  auto key = parse_public_key(app_config::kUpdater.pubkey);
  EXPECT_TRUE(key) << key.error();
}

}  // namespace
}  // namespace velto::updater
