#include "host/page_policy.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(AllowNavigation, StaysOnThePagesOwnOrigin) {
  struct Case {
    const char* uri;
    bool allowed;
  };
  const Case cases[] = {
      {"velto://localhost/index.html", true},
      {"velto://localhost/", true},
      {"velto://localhost", true},
      {"velto://localhost/index.html#info", true},
      {"velto://localhost/index.html?x=1", true},
      {"https://example.com/", false},
      {"http://localhost/index.html", false},
      {"file:///etc/passwd", false},
      {"about:blank", false},
      {"data:text/html,<script>alert(1)</script>", false},
      {"javascript:alert(1)", false},
      {"velto://localhost.evil.example/index.html", false},
      {"velto://localhost:8080/index.html", false},
      {"velto://other/index.html", false},
      {"velto:/localhost/index.html", false},
      {"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(allow_navigation(NavigationKind::kNavigation, c.uri), c.allowed) << c.uri;
}

TEST(AllowNavigation, NeverOpensANewWindow) {
  EXPECT_FALSE(allow_navigation(NavigationKind::kNewWindow, "velto://localhost/index.html"));
  EXPECT_FALSE(allow_navigation(NavigationKind::kNewWindow, "https://example.com/"));
}

}  // namespace
}  // namespace velto
