/*
 * Checks the three kinds of text that cross the bridge. Calls go through parse_page_call_text and
 * then read_page_call, the pair that together accepts or refuses them. Event scripts are compared
 * as whole strings, and replies are compared both as bytes and as the JSON values they parse to.
 */
#include "host/page_wire.h"

#include <algorithm>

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
    // Text that is not JSON arrives here as a null json, so the refusal itself comes from
    // read_page_call.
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
  // The quotes inside the name come out escaped, so the whole of it stays within one string
  // literal.
  EXPECT_EQ(page_event_script(R"js(x", null); alert(1); ("")js"),
            R"js(window.__veltoHostEvent && window.__veltoHostEvent("x\", null); alert(1); (\"\"", null))js");
}

TEST(PageWire, RepliesCrossAsAsciiAndMeanTheSame) {
  struct Case {
    std::string json, ascii;
  };
  const Case cases[] = {
      {R"({"text":"plain","n":[1,2]})", R"({"text":"plain","n":[1,2]})"},
      {R"("already \u2014 \u00e9t\u00e9")", R"("already \u2014 \u00e9t\u00e9")"},
      {"\"caf\xc3\xa9 \xe2\x80\x94 \xe6\x97\xa5\"", R"("caf\u00e9 \u2014 \u65e5")"},
      {"\"\xf0\x9f\x93\xa6 box\"", R"("\ud83d\udce6 box")"},  // past U+FFFF: a surrogate pair
      {"[\"\\\"\xc3\xa9\\\\\"]", R"(["\"\u00e9\\"])"},       // beside escapes
  };
  for (const Case& c : cases) {
    const std::string ascii = ascii_json_text(c.json);
    EXPECT_EQ(ascii, c.ascii) << c.json;
    // The cast matters where char is signed: a byte past 0x7F would be negative there and pass the
    // comparison.
    EXPECT_TRUE(std::all_of(ascii.begin(), ascii.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }));
    EXPECT_EQ(nlohmann::json::parse(ascii), nlohmann::json::parse(c.json)) << c.json;
  }
  // Bytes that are not UTF-8 (cut, overlong, a surrogate) become U+FFFD.
  for (const char* bad : {"\"a\xc3\"", "\"\xc0\xaf\"", "\"\xed\xa0\x80\"", "\"\xff\""}) {
    const std::string ascii = ascii_json_text(bad);
    // One replacement is enough to pass. ED A0 80 yields three, because a refused sequence
    // advances by a single byte and the two bytes after it are then refused in turn.
    EXPECT_NE(ascii.find("\\ufffd"), std::string::npos) << ascii;
    // Advancing by one byte also saves the closing quote after the cut C3: it is read again as
    // ASCII, so the text is still a complete JSON string.
    EXPECT_TRUE(nlohmann::json::parse(ascii, nullptr, false).is_string()) << ascii;
  }
}

}  // namespace
}  // namespace velto
