/*
 * Runs task-file texts through parse_task_file, which yields entries and heading records, and
 * parse_result_to_document, which groups them into sections. Some tests pin the exact JSON, from a
 * literal or from expected files; the grouping table uses a shorter one-line-per-section form.
 * Others look at the parse result itself, or build one by hand to test the grouping alone. The
 * last test checks a property over mixed texts: no task line is lost or placed twice.
 */
#include "document/document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/file_io.h"

namespace velto {
namespace {

// Line numbers count from 0 and include blank lines: the headings are on 0 and 2, the tasks on 3,
// 4, 6, 7 and 8. Editing this text shifts the numbers expected below.
constexpr const char* kStarterTemplate =
    "# My Tasks\n\n## Getting Started\n[ ] Replace me with your first task\n[ ] Add more tasks below\n\n"
    "* Use asterisks for bullet points\nJust write plain text for notes\n1. Use numbers for ordered steps\n";

TodoDocument document_of(std::string_view text) { return parse_result_to_document(parse_task_file(text)); }

// The box and the asterisk are taken off the task text, while a numbered step keeps its "1. ".
TEST(Document, StarterTemplateGivesItsExactJson) {
  EXPECT_EQ(document_to_json(document_of(kStarterTemplate)),
            R"({"title":"","description":"","sections":[)"
            R"({"name":"My Tasks","tasks":[],"heading_line":0,"level":1},)"
            R"({"name":"Getting Started","tasks":[)"
            R"({"text":"Replace me with your first task","completed":false,"line_number":3,)"
            R"("heading_path":["My Tasks","Getting Started"],"display_mode":"action"},)"
            R"({"text":"Add more tasks below","completed":false,"line_number":4,)"
            R"("heading_path":["My Tasks","Getting Started"],"display_mode":"action"},)"
            R"({"text":"Use asterisks for bullet points","completed":false,"line_number":6,)"
            R"("heading_path":["My Tasks","Getting Started"],"display_mode":"bullet"},)"
            R"({"text":"Just write plain text for notes","completed":false,"line_number":7,)"
            R"("heading_path":["My Tasks","Getting Started"],"display_mode":"plain"},)"
            R"({"text":"1. Use numbers for ordered steps","completed":false,"line_number":8,)"
            R"("heading_path":["My Tasks","Getting Started"],"display_mode":"numbered"})"
            R"(],"heading_line":2,"level":2}]})");
}

TEST(ParseTaskFile, StarterTemplateHeadingRecords) {
  ParseResult result = parse_task_file(kStarterTemplate);
  // A heading record holds the full path joined with " > ", then level and line; an entry's
  // heading is just the last name.
  EXPECT_EQ(result.headings, (std::vector<HeadingRecord>{{"My Tasks", 1, 0}, {"My Tasks > Getting Started", 2, 2}}));
  ASSERT_EQ(result.entries.size(), 5u);
  EXPECT_EQ(result.entries[0].heading, "Getting Started");
}

// Counts tasks after grouping, to be compared with the number of parsed entries.
size_t task_count(const TodoDocument& doc) {
  size_t count = 0;
  for (const Section& section : doc.sections) count += section.tasks.size();
  return count;
}

// Files that every grouping rule already kept whole: their documents were
// written out by the parser before it learned to keep every task, and must
// not change by a byte.
TEST(Document, FilesThatLoseNoTaskKeepTheirExactJson) {
  const std::filesystem::path data = VELTO_DOCUMENT_TESTDATA;
  // Each input is paired with <name>.expected.json in the test data folder. The name is given
  // apart from the path because the first input lies outside that folder and is called tasks.txt.
  const std::vector<std::pair<std::filesystem::path, std::string>> cases = {
      {data / "../../resources/tasks.txt", "starter-template"},
      {data / "launch-plan.txt", "launch-plan"},
      {data / "nested.txt", "nested"},
      {data / "leading-tasks.txt", "leading-tasks"},
      {data / "levelless-headings.txt", "levelless-headings"},
      {data / "levelless-after-hash.txt", "levelless-after-hash"},
      {data / "list-headings.txt", "list-headings"},
      {data / "crlf-underlined.txt", "crlf-underlined"},
      {data / "repeated-heading-back-to-back.txt", "repeated-heading-back-to-back"},
      {data / "headings-only.txt", "headings-only"},
      {data / "unicode.txt", "unicode"},
      {data / "empty.txt", "empty"},
      {data / "blank-lines.txt", "blank-lines"},
  };
  for (const auto& [input, name] : cases) {
    SCOPED_TRACE(name);
    auto text = read_whole_file(input);
    auto expected = read_whole_file(data / (name + ".expected.json"));
    // Both files are dereferenced below, so a missing one has to stop the test here.
    ASSERT_TRUE(text && expected);
    ParseResult result = parse_task_file(*text);
    // Taken before the result is moved into the grouping step on the next line.
    const size_t entries = result.entries.size();
    TodoDocument doc = parse_result_to_document(std::move(result));
    EXPECT_EQ(task_count(doc), entries) << "a fixture here must lose no task";
    // The expected files end with a newline, which the writer does not add.
    EXPECT_EQ(document_to_json(doc) + "\n", *expected);
    // The one-call form must give the same document as the two steps above.
    EXPECT_EQ(parse_document(*text), doc);
  }
}

// One line per section: name|level|heading_line|task lines.
std::string sections_of(std::string_view text) {
  std::string out;
  for (const Section& section : document_of(text).sections) {
    out += section.name + "|" + std::to_string(section.level) + "|" + std::to_string(section.heading_line) + "|";
    for (size_t i = 0; i < section.tasks.size(); ++i) {
      out += (i ? "," : "") + std::to_string(section.tasks[i].line_number);
    }
    out += "\n";
  }
  return out;
}

// A file text and the sections_of output it must give, with a label for failure output.
struct DocumentCase {
  const char* what;
  std::string text;
  std::string sections;
};

TEST(Document, GroupingAndSectionRules) {
  const std::vector<DocumentCase> cases = {
      {"no heading: one leading section with an empty name at level 0", "[ ] a\n* b\nnote\n1. c\n",
       "|0|0|0,1,2,3\n"},
      {"no heading, first task below blank lines", "\n\n[ ] Buy milk\n[ ] Call the bank\n", "|0|1|2,3\n"},
      {"tasks above a heading that has none of its own lead", "[ ] a\n\n# H\n## I\n", "|0|0|0\nH|1|2|\nI|2|3|\n"},
      {"empty file", "", ""},
      {"blank lines only", "\n  \n\t\r\n\u3000\n", ""},
      {"tasks above the first heading join the first group with a path", "\n\n[ ] early\n# H\n[ ] late\n",
       "H|0|1|2,4\n"},
      {"first task on line 0 gives heading line 0", "[ ] early\n# H\n[ ] late\n", "H|0|0|0,2\n"},
      {"a heading directly followed by a deeper one is empty", "# A\n## B\n[ ] b\n", "A|1|0|\nB|2|1|2\n"},
      {"the part after the last ' > ' names a section", "# x > y\n[ ] t\n# p > q > r\n", "y|1|0|1\nr|1|2|\n"},
      {"skipped level with tasks: depth of the path", "# A\n### C\n[ ] t\n", "A|1|0|\nC|2|1|2\n"},
      {"skipped level without tasks: the heading's level", "# A\n### C\n", "A|1|0|\nC|3|1|\n"},
      {"a heading line is the first task's line minus one", "# A\n\n\n[ ] t\n", "A|1|2|3\n"},
      {"shallower heading pops the path", "# A\n### Y\n## X\n[ ] x\n# B\n[ ] b\n",
       "A|1|0|\nY|3|1|\nX|2|2|3\nB|1|4|5\n"},
      {"duplicate heading with another between: both groups under the first",
       "# A\n[ ] a1\n# B\n[ ] b1\n# A\n[ ] a2\n", "A|1|0|1,5\nB|1|2|3\nA|1|4|\n"},
      {"a path no heading names is kept at its place",
       "# Plan\n## Notes\nSome plain line\n* bullet a\n## After launch\n[ ] Collect feedback\n# End\n",
       "Plan|1|0|\nNotes|2|2|3\nSome plain line|1|2|\nAfter launch|2|4|\nAfter launch|2|4|5\nEnd|1|6|\n"},
      {"a path no heading names, repeated, adds to its section",
       "# A\n## N\nl1\n* x\n## B\n[ ] b1\n## C\n[ ] c\nl2\n* y\n## B\n[ ] b2\n",
       "A|1|0|\nN|2|2|3\nl1|1|2|\nB|2|4|\nB|2|4|5,11\nC|2|6|\nC|2|6|7,9\nl2|1|8|\nB|2|10|\n"},
      {"empty prefixed heading: its tasks go to its section", "h1:\n[ ] t\n", "|1|0|1\n"},
      {"numbered, note and dash note count; rules and blanks do not", "# H\n1. step\nnote\n- dash\n====\n\n",
       "H|1|0|1,2,3\n"},
      {"headings without level are top level", "h2: Work\n[ ] w\nH3: Home\n- [x] h\n", "Work|1|0|1\nHome|1|2|3\n"},
      {"list headings", "Errands\n* milk\n* bread\nIdeas\n\n* more\n", "Errands|1|0|1,2\nIdeas|1|4|5\n"},
      {"underlined heading", "Title\n-----\n[ ] t\n", "Title|1|1|2\n"},
      {"after a # heading, a levelless one keeps the # path for tasks", "# A\n[ ] a\nSub\n----\n[ ] b\n",
       "A|1|0|1,4\nSub|1|2|\n"},
      {"levelless heading below a nested one", "# A\n## B\nh2: C\n[ ] t\n", "A|1|0|\nB|2|2|3\nC|1|2|\n"},
      {"byte-order mark hides a first-line heading", "\uFEFF# Title\n[ ] t\n", "|0|0|0,1\n"},
  };
  for (const DocumentCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sections_of(c.text), c.sections);
  }
}

TEST(ParseTaskFile, EntriesCarryKindTextAndHeading) {
  ParseResult result = parse_task_file("[ ] before\nh1: Top\n# A\n- [X] done\nSub\n----\n* b\n1. n\n");
  // "before" stands above the headings, so it has neither heading nor path. The capital X counts
  // as done. The underlined "Sub" becomes the heading of the tasks below it, but their path stays
  // {"A"}, since a heading without "#" does not change it.
  std::vector<TaskEntry> expected = {
      {"before", std::nullopt, false, 0, {}, "action"},
      {"done", "A", true, 3, {"A"}, "action"},
      {"b", "Sub", false, 6, {"A"}, "bullet"},
      {"1. n", "Sub", false, 7, {"A"}, "numbered"},
  };
  EXPECT_EQ(result.entries, expected);
  EXPECT_EQ(result.headings, (std::vector<HeadingRecord>{{"Top", 1, 1}, {"A", 1, 2}, {"Sub", 1, 4}}));
}

TEST(ParseTaskFile, LevellessHeadingResetsTheHeadingPassPathOnly) {
  // The heading pass restarts its path at a heading without level; the task
  // pass keeps its "#" path.
  ParseResult result = parse_task_file("# A\n## B\nh1: C\n## D\n[ ] t\n");
  EXPECT_EQ(result.headings, (std::vector<HeadingRecord>{{"A", 1, 0}, {"A > B", 2, 1}, {"C", 1, 2}, {"C > D", 2, 3}}));
  ASSERT_EQ(result.entries.size(), 1u);
  // "## D" replaces B under A here, although its record above reads "C > D".
  EXPECT_EQ(result.entries[0].heading_path, (std::vector<std::string>{"A", "D"}));
}

TEST(ParseTaskFile, CrlfAndStrayCarriageReturnsParseLikeLf) {
  const std::string lf = "# H\nNote\n----\nlist\n\n* b\n[ ] t\n";
  // The same lines with CRLF breaks, two of them with extra "\r" before the break. Line splitting
  // takes off just the last "\r", so the parser itself must ignore the ones left in the text.
  const std::string crlf = "# H\r\nNote\r\n----\r\r\nlist\r\n\r\n* b\r\n[ ] t\r\r\r\n";
  EXPECT_EQ(parse_task_file(crlf), parse_task_file(lf));
}

TEST(ParseResultToDocument, CopyAndMoveFormsAgree) {
  ParseResult result = parse_task_file(kStarterTemplate);
  // The copying call has to come first, because the next one gives the result away.
  TodoDocument copied = parse_result_to_document(result);
  EXPECT_EQ(parse_result_to_document(std::move(result)), copied);
}

TEST(ParseResultToDocument, EntriesWithoutHeadingRecordsKeepTheirSections) {
  // The ".json" task-file form hands entries over with no heading records.
  ParseResult result;
  result.entries = {{"a", "H", false, 0, {"H"}, "action"},
                    {"b", "K", false, 3, {"H", "K"}, "bullet"},
                    {"c", "H", true, 4, {"H"}, "action"}};
  TodoDocument doc = parse_result_to_document(result);
  ASSERT_EQ(doc.sections.size(), 2u);
  EXPECT_EQ(doc.sections[0].name, "H");
  EXPECT_EQ(doc.sections[0].tasks.size(), 2u);
  EXPECT_EQ(doc.sections[0].tasks[1].line_number, 4u);
  EXPECT_EQ(doc.sections[1].name, "K");
  EXPECT_EQ(doc.sections[1].level, 2u);
  EXPECT_EQ(doc.sections[1].heading_line, 2u);
}

TEST(ParseResultToDocument, EveryTaskLineIsInExactlyOneSection) {
  // Files that mix the grouping rules' corner cases; each task line must be
  // in the document once, and each section's tasks in file order.
  const std::vector<std::string> texts = {
      "[ ] a\n# H\n",
      "# A\n[ ] 1\n# B\n[ ] 2\n# A\n[ ] 3\n# B\n[ ] 4\n",
      "h1:\n[ ] t\nh1: X\n[ ] u\n:\n[ ] v\n",
      "# P\n## N\nplain\n* b\n## Q\n[ ] q\nh2: R\n[ ] r\n",
      "Top\n---\n* a\n# H\n[ ] b\nSub\n====\n[ ] c\n",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    ParseResult result = parse_task_file(text);
    std::vector<uint64_t> expected;
    // Collected before the move below hands the entries over.
    for (const TaskEntry& entry : result.entries) expected.push_back(entry.line_number);
    std::vector<uint64_t> seen;
    for (const Section& section : parse_result_to_document(std::move(result)).sections) {
      for (size_t i = 0; i < section.tasks.size(); ++i) {
        // Strictly rising numbers prove file order and also rule out the same line twice within
        // one section.
        if (i > 0) EXPECT_LT(section.tasks[i - 1].line_number, section.tasks[i].line_number);
        seen.push_back(section.tasks[i].line_number);
      }
    }
    // Lines were gathered section by section: the second text gives 1,5,3,7, which sorts to the
    // expected 1,3,5,7. Duplicates are kept on purpose, so a task placed in two sections makes the
    // lists differ.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, expected);
  }
}

}  // namespace
}  // namespace velto
