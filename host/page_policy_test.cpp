/*
 * Runs the page's rules on plain values, with no web view. One half feeds URIs to
 * allow_navigation, for both navigation kinds. The other parses JSON texts and checks what
 * read_page_call takes out of them, including that the arguments stay where they were parsed.
 */
#include "host/page_policy.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(AllowNavigation, StaysOnThePagesOwnOrigin) {
  struct Case {
    const char* uri;
    bool allowed;
  };
  // The bare origin passes because nothing follows it. "velto:/localhost" has one slash too few,
  // so it already fails the prefix comparison.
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
  // This URI is allowed as a plain navigation, so the refusal here comes from the kind alone.
  EXPECT_FALSE(allow_navigation(NavigationKind::kNewWindow, "velto://localhost/index.html"));
  EXPECT_FALSE(allow_navigation(NavigationKind::kNewWindow, "https://example.com/"));
}

TEST(ReadPageCall, SplitsACallOrRefusesIt) {
  struct Case {
    std::string text;
    std::string name;  // empty: refused
    std::string args;  // the arguments as JSON text
  };
  const Case cases[] = {
      {R"({"cmd":"cmd_get_state","args":{"a":1}})", "cmd_get_state", R"({"a":1})"},
      {R"({"cmd":"cmd_get_state"})", "cmd_get_state", "null"},
      {R"({"cmd":"x","args":[1,"b"]})", "x", R"([1,"b"])"},
      {R"({"cmd":7,"args":{}})", "", ""},
      {R"({"args":{}})", "", ""},
      {R"(["cmd"])", "", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    // With exceptions off, the empty text parses to a discarded value, which is not an object and
    // so is refused like the other bad calls. The value stays in a named variable because
    // parsed->args points into it.
    const nlohmann::json call = nlohmann::json::parse(c.text, nullptr, false);
    Result<PageCall> parsed = read_page_call(call);
    if (c.name.empty()) {
      ASSERT_FALSE(parsed.ok()) << c.text;
      EXPECT_EQ(parsed.error(), "bad call: expected {cmd, args}");
    } else {
      ASSERT_TRUE(parsed.ok()) << c.text;
      EXPECT_EQ(parsed->name, c.name);
      // A call without "args" dumps as "null": the pointer leads to a null json and is not itself
      // null.
      EXPECT_EQ(parsed->args->dump(), c.args);
    }
  }
}

// A copy of arguments nested this deep would overflow the stack.
TEST(ReadPageCall, ArgumentsNested100000LevelsDeepAreNotCopied) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const nlohmann::json call = nlohmann::json::parse(R"({"cmd":"cmd_parse_tasks","args":)" + deep + "}");
  Result<PageCall> parsed = read_page_call(call);
  ASSERT_TRUE(parsed.ok());
  // Comparing addresses proves that nothing was copied. Comparing the values would recurse through
  // every level, as a copy does.
  EXPECT_EQ(parsed->args, &call["args"]);
}

}  // namespace
}  // namespace velto
