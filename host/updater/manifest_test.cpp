/*
 * Checks version ordering and manifest reading on text held in memory, with no network or files.
 * The version test walks a table of pairs and their expected sign. Two manifest tests share one
 * valid text and vary the running version or platform around it, while the refusal test builds its
 * own texts and compares exact errors. A Result holding an empty optional means there is nothing
 * to offer; a failed Result means the input was refused.
 */
#include "host/updater/manifest.h"

#include <gtest/gtest.h>

namespace velto::updater {
namespace {

TEST(CompareVersionsTest, FollowsSemanticVersionPrecedence) {
  // Numeric pre-release parts compare as numbers (2 before 10) and rank below words (1 before rc).
  // The twenty-digit patch number does not fit in 64 bits, so it must still compare without
  // overflowing.
  struct Case {
    const char *a, *b;
    int order;
  } cases[] = {
      {"1.0.6", "1.0.6", 0},         {"1.0.7", "1.0.6", 1},        {"1.0.10", "1.0.9", 1},
      {"1.1.0", "1.0.99", 1},        {"2.0.0", "1.99.99", 1},      {"1.0.6", "1.0.7", -1},
      {"1.0.7-beta", "1.0.7", -1},   {"1.0.7-beta", "1.0.6", 1},   {"1.0.7-alpha", "1.0.7-beta", -1},
      {"1.0.7-2", "1.0.7-10", -1},   {"1.0.7-rc", "1.0.7-1", 1},   {"1.0.7-a", "1.0.7-a.1", -1},
      {"1.0.6+build.5", "1.0.6", 0}, {"10.0.0", "9.0.0", 1},       {"1.0.99999999999999999999", "1.0.6", 1},
  };
  for (const Case& c : cases) {
    auto order = compare_versions(c.a, c.b);
    ASSERT_TRUE(order) << c.a << " vs " << c.b << ": " << order.error();
    // The contract promises a sign, not a size, so a result of 5 is folded to 1 before comparing.
    EXPECT_EQ(*order < 0 ? -1 : *order > 0 ? 1 : 0, c.order) << c.a << " vs " << c.b;
  }
  // The second version is valid, so each failure must come from the bad one: a wrong count of
  // numbers, a leading zero, an empty part or a stray letter.
  for (const char* bad : {"", "1.0", "1.0.6.1", "v1.0.7", "01.0.7", "1.0.7-", "1.0.7-01", "1..7", "1.0.x", "1.0.7+"})
    EXPECT_FALSE(compare_versions(bad, "1.0.6")) << bad;
}

constexpr const char* kManifest = R"({
  "version": "1.0.7",
  "notes": "Fixes",
  "pub_date": "2026-12-01T10:00:00Z",
  "platforms": {
    "linux-x86_64": {"url": "https://example.org/velto-1.0.7-linux-x86_64.tar.gz", "signature": "c2ln"},
    "darwin-aarch64": {"url": "https://example.org/velto-1.0.7.app.tar.gz", "signature": "c2ln"}
  }
})";

TEST(ReadManifestTest, OffersANewerPackageForThePlatform) {
  auto offer = read_manifest(kManifest, "linux-x86_64", "1.0.6");
  ASSERT_TRUE(offer) << offer.error();
  ASSERT_TRUE(offer->has_value());
  EXPECT_EQ((*offer)->version, "1.0.7");
  EXPECT_EQ((*offer)->notes, "Fixes");
  EXPECT_EQ((*offer)->pub_date, "2026-12-01T10:00:00Z");
  EXPECT_EQ((*offer)->url, "https://example.org/velto-1.0.7-linux-x86_64.tar.gz");
  EXPECT_EQ((*offer)->signature, "c2ln");
}

TEST(ReadManifestTest, NothingToOfferForTheSameOrOlderVersionOrAnotherPlatform) {
  for (const char* current : {"1.0.7", "1.0.8", "2.0.0"}) {
    auto offer = read_manifest(kManifest, "linux-x86_64", current);
    ASSERT_TRUE(offer) << offer.error();
    EXPECT_FALSE(offer->has_value()) << current;
  }
  // 1.0.6 is older than the offered 1.0.7, so the absent platform alone empties this offer.
  auto offer = read_manifest(kManifest, "linux-aarch64", "1.0.6");
  ASSERT_TRUE(offer) << offer.error();
  EXPECT_FALSE(offer->has_value());
}

TEST(ReadManifestTest, RefusesBadManifests) {
  const std::string platform = R"("platforms": {"linux-x86_64": {"url": "https://e.org/p.tar.gz", "signature": "s"}})";
  struct Case {
    std::string text, error;
  } cases[] = {
      {"{not json", "updater: the manifest is not valid JSON"},
      {"[1, 2]", "updater: the manifest is not valid JSON"},
      {"{" + platform + "}", "updater: the manifest has no version"},
      {R"({"version": 107, )" + platform + "}", "updater: the manifest's version is not text"},
      {R"({"version": "1.0.7.0", )" + platform + "}", "updater: \"1.0.7.0\" is not a semantic version"},
      {R"({"version": "1.0.7"})", "updater: the manifest has no platforms"},
      {R"({"version": "1.0.7", "platforms": {"linux-x86_64": {"url": "https://e.org/p"}}})",
       "updater: the manifest has no signature"},
      {R"({"version": "1.0.7", "platforms": {"linux-x86_64": {"url": "http://e.org/p", "signature": "s"}}})",
       "updater: the package address is not https"},
      {std::string(R"({"version": "1.0.7", "notes": ")") + std::string(kMaxManifestBytes, 'x') + "\", " +
           platform + "}",
       "updater: the manifest is larger than 1 MiB"},
  };
  // The running version is older than 1.0.7, so no case can pass as merely "not newer".
  for (const Case& c : cases) {
    auto offer = read_manifest(c.text, "linux-x86_64", "1.0.6");
    // The oversized case carries over 1 MiB of text, so the failure message shows the first 80
    // characters.
    ASSERT_FALSE(offer) << c.text.substr(0, 80);
    EXPECT_EQ(offer.error(), c.error);
  }
}

}  // namespace
}  // namespace velto::updater
