#include "document/classifier.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "bench/task_file_gen.h"

namespace velto {
namespace {

using Tag = LineKind::Tag;

const char* tag_name(Tag tag) {
  static const char* const names[] = {
      "Blank",    "PrefixedHeading", "Rule",    "DashRule",          "Checkbox",    "DashCheckbox", "Bullet",
      "Numbered", "Plain",           "Heading", "UnderlinedHeading", "ListHeading", "Underline"};
  return names[tag];
}

std::string describe(const LineKind& kind) {
  std::string s = tag_name(kind.tag);
  s += " text=" + testing::PrintToString(kind.text);
  if (kind.completed) s += " completed";
  if (kind.level) s += " level=" + std::to_string(kind.level);
  return s;
}

struct ClassifyCase {
  std::string line;
  Tag tag;
  std::string text = "";
  bool completed = false;
  int level = 0;
};

TEST(ClassifyLine, EveryRuleAndItsPrecedence) {
  const std::vector<ClassifyCase> cases = {
      // 1: blank after trimming, with Unicode white space of every width.
      {"", Tag::Blank},
      {" \t  \t", Tag::Blank},
      {"\r", Tag::Blank},
      {"\u3000\u00A0\u2003\u0085\u2028\u1680\u205F\v\f", Tag::Blank},
      // A byte-order mark is not white space.
      {"\uFEFF", Tag::Plain, "\uFEFF"},
      {"\uFEFF# Title", Tag::Plain, "\uFEFF# Title"},
      {"\uFEFF[ ] task", Tag::Plain, "\uFEFF[ ] task"},

      // 2: "h1:" to "h3:", any case, white space after the colon removed.
      {"h2:Word", Tag::PrefixedHeading, "Word"},
      {"H2:   Word", Tag::PrefixedHeading, "Word"},
      {"h3:\u3000\u00A0Word", Tag::PrefixedHeading, "Word"},
      {"h1:", Tag::PrefixedHeading, ""},
      {"  H1:  two  words  ", Tag::PrefixedHeading, "two  words"},
      {"h1: [ ] not a box", Tag::PrefixedHeading, "[ ] not a box"},
      {"h4: Word", Tag::Plain, "h4: Word"},
      {"h0: Word", Tag::Plain, "h0: Word"},
      {"h1 : Word", Tag::Plain, "h1 : Word"},
      {"hh1: Word", Tag::Plain, "hh1: Word"},

      // 3, 4: rules of four or more.
      {"====", Tag::Rule},
      {"=====", Tag::Rule},
      {"===", Tag::Plain, "==="},
      {"==== x", Tag::Plain, "==== x"},
      {"----", Tag::DashRule},
      {"  ----------  ", Tag::DashRule},
      {"---", Tag::Plain, "---"},
      {"---=", Tag::Plain, "---="},
      {"- ----", Tag::Plain, "----"},

      // 5, 6: boxes; the text after the marker is not trimmed again.
      {"[ ] Buy milk", Tag::Checkbox, "Buy milk"},
      {"    [ ] Indented", Tag::Checkbox, "Indented"},
      {"\u3000[ ] Wide space", Tag::Checkbox, "Wide space"},
      {"[ ]  two blanks", Tag::Checkbox, " two blanks"},
      {"[x] Done", Tag::Checkbox, "Done", true},
      {"[X] Done", Tag::Checkbox, "Done", true},
      {"[ ] ====", Tag::Checkbox, "===="},
      {"[ ]", Tag::Plain, "[ ]"},
      {"[ ] ", Tag::Plain, "[ ]"},
      {"[y] Not a box", Tag::Plain, "[y] Not a box"},
      {"[ ]\tTab", Tag::Plain, "[ ]\tTab"},

      // 7, 8: dash boxes, before the "- " note rule.
      {"- [ ] Open", Tag::DashCheckbox, "Open"},
      {"- [x] Shut", Tag::DashCheckbox, "Shut", true},
      {"- [X] Shut", Tag::DashCheckbox, "Shut", true},
      {"- [ ]", Tag::Plain, "[ ]"},

      // 9: star bullets.
      {"* Use asterisks for bullet points", Tag::Bullet, "Use asterisks for bullet points"},
      {"* [ ] box in a bullet", Tag::Bullet, "[ ] box in a bullet"},
      {"* 1. step", Tag::Bullet, "1. step"},
      {"*word", Tag::Plain, "*word"},
      {"*", Tag::Plain, "*"},

      // 10: numbered steps keep their number; any Unicode digit and space.
      {"1. Use numbers for ordered steps", Tag::Numbered, "1. Use numbers for ordered steps"},
      {"12.  Two blanks", Tag::Numbered, "12.  Two blanks"},
      {"3. # not a heading", Tag::Numbered, "3. # not a heading"},
      {"4.\u3000Wide", Tag::Numbered, "4.\u3000Wide"},
      {"\u0661\u0662. Arabic-Indic", Tag::Numbered, "\u0661\u0662. Arabic-Indic"},
      {"\uFF11. Fullwidth", Tag::Numbered, "\uFF11. Fullwidth"},
      {"1.word", Tag::Plain, "1.word"},
      {"1.", Tag::Plain, "1."},
      {"1) Paren", Tag::Plain, "1) Paren"},
      {"\u00BD. Not a decimal digit", Tag::Plain, "\u00BD. Not a decimal digit"},
      // U+180E left White_Space in Unicode 6.3: not white space here either.
      {"1.\u180Ex", Tag::Plain, "1.\u180Ex"},

      // 11: "- " notes lose their dash.
      {"- Note", Tag::Plain, "Note"},
      {"- - Nested", Tag::Plain, "- Nested"},
      {"- # Hash", Tag::Plain, "# Hash"},
      {"-Note", Tag::Plain, "-Note"},

      // 12: "#" headings of one to six.
      {"# Title", Tag::Heading, "Title", false, 1},
      {"### Word", Tag::Heading, "Word", false, 3},
      {"###### Six", Tag::Heading, "Six", false, 6},
      {"#  spaced  out", Tag::Heading, "spaced  out", false, 1},
      {"##\u3000Wide", Tag::Heading, "Wide", false, 2},
      {"## [ ] box", Tag::Heading, "[ ] box", false, 2},
      {"####### Seven", Tag::Plain, "####### Seven"},
      {"#Word", Tag::Plain, "#Word"},
      {"#", Tag::Plain, "#"},
      {"#\u180EWord", Tag::Plain, "#\u180EWord"},

      // 13: everything else is a note, whole.
      {"+ item", Tag::Plain, "+ item"},
      {"Just write plain text for notes", Tag::Plain, "Just write plain text for notes"},
      {"\u00A0 caf\u00E9 \u2003", Tag::Plain, "caf\u00E9"},
      // Bytes that are not UTF-8 are kept, never trimmed or matched away.
      {"\xFF# x", Tag::Plain, "\xFF# x"},
      {"# \xFF\xFE", Tag::Heading, "\xFF\xFE", false, 1},
      {"\xC2", Tag::Plain, "\xC2"},
      {"\xE3\x80", Tag::Plain, "\xE3\x80"},
  };
  for (const ClassifyCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.line));
    LineKind expected;
    expected.tag = c.tag;
    expected.text = c.text;
    expected.completed = c.completed;
    expected.level = static_cast<uint8_t>(c.level);
    EXPECT_EQ(describe(classify_line(c.line)), describe(expected));
  }
}

TEST(ClassifyLine, VeryLongLinesMatchLikeShortOnes) {
  // Each pattern match is a single anchored pass: a megabyte line neither
  // backtracks for long nor runs out of matcher stack.
  const std::string blanks(1 << 20, ' ');
  const std::string digits(1 << 20, '7');
  const std::string word(1 << 20, 'w');
  EXPECT_EQ(classify_line("1." + blanks + "x").tag, Tag::Numbered);
  EXPECT_EQ(classify_line(digits + ". x").tag, Tag::Numbered);
  EXPECT_EQ(classify_line(digits).tag, Tag::Plain);
  EXPECT_EQ(classify_line("###" + blanks + word).text, word);
  EXPECT_EQ(classify_line("h2:" + blanks + word).text, word);
  EXPECT_EQ(classify_line(std::string(1 << 20, '-')).tag, Tag::DashRule);
  EXPECT_EQ(classify_line(std::string(1 << 20, '=') + "x").tag, Tag::Plain);
}

TEST(TrimWhiteSpace, UnicodeWhiteSpaceOnly) {
  EXPECT_EQ(trim_white_space("\u3000\u00A0 a b\u2003\u202F\t\r"), "a b");
  EXPECT_EQ(trim_white_space("\uFEFFa\uFEFF"), "\uFEFFa\uFEFF");
  EXPECT_EQ(trim_white_space("\u200Ba"), "\u200Ba");  // zero width space is not White_Space
  EXPECT_EQ(trim_white_space("a\xA0"), "a\xA0");      // a lone continuation byte is not U+00A0
  EXPECT_EQ(trim_white_space("\u2029"), "");
}

// Classifies lines and runs both context passes, as the parser does.
std::vector<std::string> resolved_kinds(const std::vector<std::string>& lines) {
  std::vector<RawEntry> entries = classify_all_lines(lines);
  resolve_format_c(entries);
  resolve_format_b(entries);
  std::vector<std::string> kinds;
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].line_number, i);
    std::string kind = tag_name(entries[i].kind.tag);
    if (!entries[i].kind.text.empty()) kind += ":" + entries[i].kind.text;
    kinds.push_back(kind);
  }
  return kinds;
}

struct ContextCase {
  std::vector<std::string> lines;
  std::vector<std::string> kinds;
};

TEST(ContextPasses, UnderlinedAndListHeadings) {
  const std::vector<ContextCase> cases = {
      // Dashes directly under a note underline it.
      {{"Note", "----"}, {"UnderlinedHeading:Note", "Underline"}},
      {{"- Note", "-----"}, {"UnderlinedHeading:Note", "Underline"}},
      {{"Note", "", "----"}, {"Plain:Note", "Blank", "Rule"}},
      {{"----", "Note"}, {"Rule", "Plain:Note"}},
      {{"# Head", "----"}, {"Heading:Head", "Rule"}},
      {{"[ ] Task", "----"}, {"Checkbox:Task", "Rule"}},
      {{"Note", "----", "----"}, {"UnderlinedHeading:Note", "Underline", "Rule"}},
      {{"Note", "===="}, {"Plain:Note", "Rule"}},
      // A note above star bullets, blank lines between or not.
      {{"Errands", "* Milk"}, {"ListHeading:Errands", "Bullet:Milk"}},
      {{"Errands", "", "", "* Milk"}, {"ListHeading:Errands", "Blank", "Blank", "Bullet:Milk"}},
      {{"- Errands", "* Milk"}, {"ListHeading:Errands", "Bullet:Milk"}},
      {{"A", "B", "* Milk"}, {"Plain:A", "ListHeading:B", "Bullet:Milk"}},
      {{"Note", "[ ] Task"}, {"Plain:Note", "Checkbox:Task"}},
      {{"Note", "1. Step"}, {"Plain:Note", "Numbered:1. Step"}},
      {{"Note", "- Other"}, {"Plain:Note", "Plain:Other"}},
      {{"Note", "====", "* Milk"}, {"Plain:Note", "Rule", "Bullet:Milk"}},
      {{"Note", ""}, {"Plain:Note", "Blank"}},
      // The underline pass runs first: an underlined note is no list heading,
      // and a note above it is followed by a heading, not a bullet.
      {{"Title", "----", "* Milk"}, {"UnderlinedHeading:Title", "Underline", "Bullet:Milk"}},
      {{"A", "Title", "----", "* Milk"}, {"Plain:A", "UnderlinedHeading:Title", "Underline", "Bullet:Milk"}},
  };
  for (const ContextCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.lines));
    EXPECT_EQ(resolved_kinds(c.lines), c.kinds);
  }
}

TEST(ContextPasses, DashUnderlineUsesLineNumbersNotPositions) {
  // Records handed in by a caller keep their own numbering: a note whose line
  // number is not directly above the dashes is no underlined heading.
  std::vector<RawEntry> entries = {{classify_line("Note"), 4}, {classify_line("----"), 6}};
  resolve_format_c(entries);
  EXPECT_EQ(entries[0].kind.tag, Tag::Plain);
  EXPECT_EQ(entries[1].kind.tag, Tag::Rule);
}

TEST(ContextPasses, ViewsAgreeWithOwnedRecords) {
  // The parser classifies views into the file's text; the editing commands
  // use the owned records. Both must tell every line the same kind.
  std::vector<std::string> lines;
  const std::string text = velto::bench::make_task_file(3000);
  for (const Line& line : split_lines(text)) lines.emplace_back(line.text);
  for (const std::string extra :
       {"Note", "----", "", "Title", "----", "* b", "x", "", "", "* y", "----", "- z", "===="}) {
    lines.push_back(extra);
  }
  std::vector<RawEntry> owned = classify_all_lines(lines);
  resolve_format_c(owned);
  resolve_format_b(owned);
  std::vector<LineKindView> views;
  for (const std::string& line : lines) views.push_back(classify_line_view(line));
  resolve_context(views);
  ASSERT_EQ(views.size(), owned.size());
  for (size_t i = 0; i < views.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    EXPECT_EQ(views[i].tag, owned[i].kind.tag);
    EXPECT_EQ(views[i].text, owned[i].kind.text);
    EXPECT_EQ(views[i].completed, owned[i].kind.completed);
    EXPECT_EQ(views[i].level, owned[i].kind.level);
  }
}

TEST(ClassifyLine, SameAnswersFromManyThreads) {
  // The compiled patterns are shared; the match scratch space is per thread.
  const std::vector<std::string> lines = {"h2: x", "1. y", "## z", "----", "====", "\u0661. w"};
  std::vector<LineKind> expected;
  for (const std::string& line : lines) expected.push_back(classify_line(line));
  std::vector<std::thread> threads;
  std::vector<int> mismatches(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 2000; ++round) {
        for (size_t i = 0; i < lines.size(); ++i) {
          if (!(classify_line(lines[i]) == expected[i])) ++mismatches[t];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace velto
