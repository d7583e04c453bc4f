#include "host/page_wire.h"

#include <gtest/gtest.h>

#include "host/page_policy.h"

namespace velto {
namespace {

TEST(PageWire, ACallPostedAsTextIsReadAsTheObjectItNames) {
  struct Case {
    std::string text;
    std::string name;  // empty: refused
  };
  const Case cases[] = {
      {R"({"cmd":"cmd_toggle_task","args":{"filePath":"/t/é.txt","lineNumber":3}})", "cmd_toggle_task"},
      {R"({"cmd":"shell:window.show"})", "shell:window.show"},
      {R"({"cmd":"cmd_get_state","args":{})", ""},  // cut short
      {"not json", ""},
      {"", ""},
      {R"("{\"cmd\":\"cmd_get_state\"}")", ""},  // a string twice encoded is not a call
  };
  for (const Case& c : cases) {
    const nlohmann::json call = parse_page_call_text(c.text);
    Result<PageCall> parsed = read_page_call(call);
    if (c.name.empty()) {
      EXPECT_FALSE(parsed.ok()) << c.text;
    } else {
      ASSERT_TRUE(parsed.ok()) << c.text;
      EXPECT_EQ(parsed->name, c.name);
    }
  }
}

TEST(PageWire, AnEventNameCannotBecomeScript) {
  EXPECT_EQ(page_event_script("file-changed"), R"(window.__veltoHostEvent && window.__veltoHostEvent("file-changed", null))");
  EXPECT_EQ(page_event_script(R"js(x", null); alert(1); ("")js"),
            R"js(window.__veltoHostEvent && window.__veltoHostEvent("x\", null); alert(1); (\"\"", null))js");
}

}  // namespace
}  // namespace velto
