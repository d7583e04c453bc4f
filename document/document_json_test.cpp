/*
 * Checks the JSON writers against exact text and the task-entry reader against tables of good and
 * bad input. String escaping comes first, once with expected literals written out and then with
 * nlohmann-json as the reference. The document tests compare the whole output, so a change of key
 * order or spacing fails them. The last test feeds the entry writer's output back to the reader
 * and expects equal entries. Table loops set a trace per row, so a failure names the row it came
 * from.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/json_text.h"

namespace velto {
namespace {

// Starts from an empty string, so the result is one complete literal with both quotes.
std::string json_string(std::string_view text) {
  std::string out;
  append_json_string(out, text);
  return out;
}

TEST(JsonString, EscapesExactlyTheNeededBytes) {
  // The text with a zero byte is built with an explicit length of 3, because a plain literal would
  // stop at that byte. The last three rows pin what must not be escaped: 0x7F, "/", and non-ASCII
  // characters, U+2028 and U+FEFF among them.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"back\\slash", R"("back\\slash")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("a\0b", 3), R"("a\u0000b")"},
      {"\x01\x0b\x1f", R"("\u0001\u000b\u001f")"},
      {"\x7f", "\"\x7f\""},
      {"a/b</script>", R"("a/b</script>")"},
      {"caf\u00E9 \u20AC \U0001F600 \u2028 \uFEFF", "\"caf\u00E9 \u20AC \U0001F600 \u2028 \uFEFF\""},
  };
  for (const auto& [text, json] : cases) {
    SCOPED_TRACE(testing::PrintToString(text));
    EXPECT_EQ(json_string(text), json);
  }
}

TEST(JsonString, EveryAsciiByteReadsBackUnchanged) {
  std::string all;
  // Stops at 0x7F because a lone byte from 0x80 up is not valid UTF-8 and the parser would reject
  // it. Reading back proves the value survives, whichever escape form was written.
  for (int c = 0; c < 0x80; ++c) all.push_back(static_cast<char>(c));
  EXPECT_EQ(nlohmann::json::parse(json_string(all)).get<std::string>(), all);
}

TEST(JsonString, MatchesAReferenceWriterAtEveryPosition) {
  // The clean-run skip works eight bytes at a time: put each special byte at
  // every offset of a longer text, next to multi-byte characters.
  const std::string specials[] = {"\"", "\\", "\n", std::string(1, '\0'), "\x1f", "\x7f", "\u00e9", "\u3000"};
  for (const std::string& special : specials) {
    for (size_t at = 0; at <= 24; ++at) {
      // The special stands at offset `at` and again at the end. With a one-byte special the text
      // is 26 bytes: three whole eight-byte words and a tail of two. At 8 the first special opens
      // the second word; at 24 both fall in the tail, after all three words were skipped.
      std::string text = std::string(at, 'a') + special + std::string(24 - at, 'b') + special;
      SCOPED_TRACE(testing::PrintToString(text));
      // dump() without arguments writes compact text and leaves non-ASCII as it is, the same form
      // the hand-written writer has to produce.
      EXPECT_EQ(json_string(text), nlohmann::json(text).dump());
    }
  }
}

TEST(DocumentToJson, KeyOrderAndValueForms) {
  // A document without sections must still write "sections":[] and not leave the key out.
  TodoDocument doc;
  doc.title = "No tasks file";
  doc.description = "Create a tasks.txt to start.";
  EXPECT_EQ(document_to_json(doc),
            R"({"title":"No tasks file","description":"Create a tasks.txt to start.","sections":[]})");

  // 18446744073709551615 is the largest uint64_t and fills all 20 digits; a detour through double
  // would change it. The trailing 6 and 0 are heading_line and level.
  Section section{
      "Q\"s", {{"t\n", true, 18446744073709551615u, {}, "bullet"}, {"u", false, 7, {"a", "b"}, "plain"}}, 6, 0};
  doc = TodoDocument{"", "", {section, Section{}}};
  EXPECT_EQ(
      document_to_json(doc),
      R"({"title":"","description":"","sections":[{"name":"Q\"s","tasks":[)"
      R"({"text":"t\n","completed":true,"line_number":18446744073709551615,"heading_path":[],"display_mode":"bullet"},)"
      R"({"text":"u","completed":false,"line_number":7,"heading_path":["a","b"],"display_mode":"plain"})"
      R"(],"heading_line":6,"level":0},{"name":"","tasks":[],"heading_line":0,"level":0}]})");
}

// One text the reader must take, with the entries it must give; `what` labels the row in failure
// output.
struct AcceptCase {
  const char* what;
  std::string json;
  std::vector<TaskEntry> entries;
};

TEST(TaskEntriesFromJson, Accepts) {
  const std::vector<AcceptCase> cases = {
      {"empty list", "[]", {}},
      {"all keys",
       R"([{"text":"a","heading":"H","is_complete":true,"line_number":3,"heading_path":["H"],"display_mode":"action"}])",
       {{"a", "H", true, 3, {"H"}, "action"}}},
      {"null heading",
       R"([{"text":"a","heading":null,"is_complete":false,"line_number":0,"heading_path":[],"display_mode":"plain"}])",
       {{"a", std::nullopt, false, 0, {}, "plain"}}},
      {"missing heading, unknown keys, any key order",
       R"([{"display_mode":"bullet","extra":{"x":[1]},"heading_path":["a","b"],"line_number":18446744073709551615,)"
       R"("is_complete":false,"text":"\u00e9\n"}])",
       {{"\u00E9\n", std::nullopt, false, 18446744073709551615u, {"a", "b"}, "bullet"}}},
      {"white space around", " \n[ ]\n ", {}},
  };
  for (const AcceptCase& c : cases) {
    SCOPED_TRACE(c.what);
    Result<std::vector<TaskEntry>> entries = task_entries_from_json(c.json);
    // Must be an ASSERT: the next line dereferences the result, which holds entries only on
    // success.
    ASSERT_TRUE(entries.ok()) << entries.error();
    EXPECT_EQ(*entries, c.entries);
  }
}

struct RejectCase {
  std::string json;
  std::string error;  // the whole text, or its start when it ends in "..."
};

TEST(TaskEntriesFromJson, RejectsWithTheReason) {
  // The fields an entry needs besides "text", without braces, so a row can put its own start in
  // front. "[{" + good_tail + "}]" is therefore an entry lacking nothing but its text.
  const std::string good_tail = R"("is_complete":false,"line_number":1,"heading_path":[],"display_mode":"plain")";
  // Nearly all entry rows break a single field, so the expected message can't depend on the order
  // of checks. Among the line numbers, 18446744073709551616 is one above the uint64_t maximum. The
  // last row holds a raw 0xFF byte, which is invalid UTF-8 and so fails in the parser before an
  // entry is looked at.
  const std::vector<RejectCase> cases = {
      {"", "parse error at line 1, column 1: ..."},
      {"[", "parse error at line 1, column 2: ..."},
      {"[] x", "parse error at line 1, column 4: ..."},
      {"{}", "expected an array of task entries"},
      {"null", "expected an array of task entries"},
      {"[1]", "task entry 0: expected an object"},
      {"[{" + good_tail + "}]", "task entry 0: missing field \"text\""},
      {R"([{"text":1,)" + good_tail + "}]", "task entry 0: field \"text\" must be a string"},
      {R"([{"text":"a","heading":5,)" + good_tail + "}]", "task entry 0: field \"heading\" must be a string or null"},
      {R"([{"text":"a","is_complete":false,"line_number":1,"heading_path":[],"display_mode":"plain"},)"
       R"({"text":"b","line_number":1,"heading_path":[],"display_mode":"plain"}])",
       "task entry 1: missing field \"is_complete\""},
      {R"([{"text":"a","is_complete":"true","line_number":1,"heading_path":[],"display_mode":"plain"}])",
       "task entry 0: field \"is_complete\" must be true or false"},
      {R"([{"text":"a","is_complete":false,"heading_path":[],"display_mode":"plain"}])",
       "task entry 0: missing field \"line_number\""},
      {R"([{"text":"a","is_complete":false,"line_number":-1,"heading_path":[],"display_mode":"plain"}])",
       "task entry 0: field \"line_number\" must be a non-negative integer"},
      {R"([{"text":"a","is_complete":false,"line_number":1.5,"heading_path":[],"display_mode":"plain"}])",
       "task entry 0: field \"line_number\" must be a non-negative integer"},
      {R"([{"text":"a","is_complete":false,"line_number":"1","heading_path":[],"display_mode":"plain"}])",
       "task entry 0: field \"line_number\" must be a non-negative integer"},
      {R"([{"text":"a","is_complete":false,"line_number":18446744073709551616,"heading_path":[],"display_mode":"plain"}])",
       "task entry 0: field \"line_number\" must be a non-negative integer"},
      {R"([{"text":"a","is_complete":false,"line_number":1,"heading_path":"H","display_mode":"plain"}])",
       "task entry 0: field \"heading_path\" must be an array of strings"},
      {R"([{"text":"a","is_complete":false,"line_number":1,"heading_path":["H",2],"display_mode":"plain"}])",
       "task entry 0: field \"heading_path\" must be an array of strings"},
      {R"([{"text":"a","is_complete":false,"line_number":1,"heading_path":[]}])",
       "task entry 0: missing field \"display_mode\""},
      {R"([{"text":"a","is_complete":false,"line_number":1,"heading_path":[],"display_mode":null}])",
       "task entry 0: field \"display_mode\" must be a string"},
      {"[\"\xFF\"]", "parse error at line 1, column 3: ..."},
  };
  for (const RejectCase& c : cases) {
    SCOPED_TRACE(c.json);
    Result<std::vector<TaskEntry>> entries = task_entries_from_json(c.json);
    ASSERT_FALSE(entries.ok());
    if (c.error.ends_with("...")) {
      // Cuts the three dots off and compares the rest as a prefix. The position is thus checked,
      // while the parser's own wording after it may vary.
      EXPECT_TRUE(entries.error().starts_with(c.error.substr(0, c.error.size() - 3))) << entries.error();
    } else {
      EXPECT_EQ(entries.error(), c.error);
    }
  }
}

TEST(TaskEntriesToJson, WritesWhatTheReaderReads) {
  // One entry has a heading and a nested path, the other has neither, so both the null and the
  // empty-array forms are written and read back.
  std::vector<TaskEntry> entries = {
      {"a \"q\"", "H", true, 3, {"H", "I"}, "action"},
      {"b", std::nullopt, false, 0, {}, "plain"},
  };
  const std::string json = task_entries_to_json(entries);
  EXPECT_EQ(json, R"([{"text":"a \"q\"","heading":"H","is_complete":true,"line_number":3,"heading_path":["H","I"],)"
                  R"("display_mode":"action"},{"text":"b","heading":null,"is_complete":false,"line_number":0,)"
                  R"("heading_path":[],"display_mode":"plain"}])");
  Result<std::vector<TaskEntry>> back = task_entries_from_json(json);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(*back, entries);
}

}  // namespace
}  // namespace velto
