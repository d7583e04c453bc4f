/*
 * Runs fetch_text and fetch_to_file against a local https server and checks what arrives and how
 * each refusal is worded. The fixture trusts only that server's CA and allows 1024 bytes and 20
 * seconds. One test covers direct and redirected success; the other sends both functions through a
 * table of failures, then checks that the plain http server was never asked.
 */
#include "host/updater/https_fetch.h"

#include <gtest/gtest.h>

#include "host/updater/test_server.h"
#include "host/updater/test_support.h"

namespace velto::updater {
namespace {

class HttpsFetchTest : public ::testing::Test {
 protected:
  testing::ScratchDir dir;
  // Members are built in declaration order: the server needs the folder, and trust needs the
  // server's CA file, so the order must stay.
  testing::TestHttpsServer server{dir.path};
  TlsTrust trust = TlsTrustForTests::only(server.ca_file());
  FetchLimits limits{1024, 20};
};

TEST_F(HttpsFetchTest, FetchesAndFollowsHttpsRedirects) {
  server.serve("/a", {200, "hello"});
  server.serve("/moved", {302, "", server.url("/a")});
  for (const char* path : {"/a", "/moved"}) {
    auto body = fetch_text(server.url(path), trust, limits, "the manifest");
    ASSERT_TRUE(body) << body.error();
    EXPECT_EQ(*body, "hello");
  }
  const auto file = dir.path / "download";
  ASSERT_TRUE(fetch_to_file(server.url("/a"), trust, limits, "the package", file));
  EXPECT_EQ(testing::read_text(file), "hello");
}

TEST_F(HttpsFetchTest, RefusesWhatIsNotSafeOrWhole) {
  server.serve("/a", {200, "hello"});
  // A plain server that would answer, were it ever asked.
  testing::TestHttpsServer plain(dir.path, /*plain_http=*/true);
  plain.serve("/a", {200, "hello"});
  server.serve("/to-http", {302, "", plain.url("/a")});
  server.serve("/truncated", {200, std::string(500, 'x'), "", 200});
  // One byte over the fixture's bound. 1024 is not a whole number of MiB, so the error gives it in
  // bytes.
  server.serve("/big", {200, std::string(1025, 'x')});
  server.serve("/missing", {404, "no"});
  std::string localhost_url = server.url("/a");
  localhost_url.replace(localhost_url.find("127.0.0.1"), 9, "localhost");
  struct Case {
    const char* name;
    std::string url;
    TlsTrust trust;
    // Compared as a prefix, because curl's own wording follows "download failed: " and varies with
    // its build.
    std::string error_start;
  } cases[] = {
      {"plain http", plain.url("/a"), trust, "updater: the package address is not https"},
      {"redirect to http", server.url("/to-http"), trust, "updater: the package download failed: "},
      {"truncated body", server.url("/truncated"), trust, "updater: the package download failed: "},
      {"over the size bound", server.url("/big"), trust, "updater: the package is larger than 1024 bytes"},
      {"http error", server.url("/missing"), trust, "updater: the package download failed: "},
      {"peer not trusted", server.url("/a"), TlsTrust::system_roots(), "updater: the package download failed: "},
      {"host name not in the certificate", localhost_url, trust, "updater: the package download failed: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto body = fetch_text(c.url, c.trust, limits, "the package");
    ASSERT_FALSE(body);
    EXPECT_TRUE(body.error().starts_with(c.error_start)) << body.error();
    const auto file = dir.path / "download";
    Status status = fetch_to_file(c.url, c.trust, limits, "the package", file);
    ASSERT_FALSE(status);
    EXPECT_TRUE(status.error().starts_with(c.error_start)) << status.error();
  }
  // The direct address is refused before any connection, and the redirect by the protocols curl
  // may follow.
  EXPECT_EQ(plain.request_count(), 0u);
}

}  // namespace
}  // namespace velto::updater
