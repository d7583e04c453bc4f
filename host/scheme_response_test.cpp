/*
 * Sends URIs through serve_asset and then scheme_response_headers, as an answer to the page is
 * built, and checks the headers of found and missing files alike.
 */
#include "host/scheme_response.h"

#include <gtest/gtest.h>

#include "host/page_policy.h"

namespace velto {
namespace {

// A missing header comes back as "<absent>", which equals no expected value, so the check fails
// and names the cause.
std::string header(const HeaderList& headers, const std::string& name) {
  for (const auto& [key, value] : headers)
    if (key == name) return value;
  return "<absent>";
}

TEST(SchemeResponseHeaders, EveryAnswerCarriesTypeLengthAndPolicy) {
  const EmbeddedFile files[] = {{"/index.html", "<!doctype html><title>v</title>"},
                                {"/assets/index.js", "export {};"}};
  struct Case {
    const char* uri;
    int status;
    const char* type;
    size_t length;
  } cases[] = {
      {"velto://localhost/index.html", 200, "text/html", 31},
      {"velto://localhost/assets/index.js?v=1", 200, "text/javascript", 10},
      {"velto://localhost/missing.css", 404, "text/plain", 0},
  };
  for (const auto& c : cases) {
    const AssetResponse response = serve_asset(files, c.uri);
    EXPECT_EQ(response.status, c.status) << c.uri;
    const HeaderList headers = scheme_response_headers(response);
    // Only the start of the type is compared, so a parameter after it, such as a charset, does not
    // matter.
    EXPECT_TRUE(header(headers, "Content-Type").starts_with(c.type)) << c.uri << ": " << header(headers, "Content-Type");
    EXPECT_EQ(header(headers, "Content-Length"), std::to_string(response.body.size())) << c.uri;
    // A length of 0 in the table means not checked: the 404's body may hold any text, and its
    // Content-Length must still match it.
    if (c.length) EXPECT_EQ(response.body.size(), c.length) << c.uri;
    // The policy comes with the 404 too: an error page must not run script either.
    EXPECT_EQ(header(headers, "Content-Security-Policy"), kContentSecurityPolicy) << c.uri;
    EXPECT_EQ(header(headers, "X-Content-Type-Options"), "nosniff") << c.uri;
  }
}

}  // namespace
}  // namespace velto
