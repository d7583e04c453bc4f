/*
 * Checks the two writers and the reader of the state record against exact strings and against each
 * other. A record of extreme values goes out through both writers and back through the parser,
 * while a small text builder joins raw JSON fragments so that the reader also meets values a
 * writer would not produce. The rejected texts sit in one table that feeds a parameterized suite,
 * where a row becomes a test of its own. The tests share no mutable state, so their order does not
 * matter.
 */
#include "state/state_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace velto {
namespace {

// A record with values at the edge of their types and texts that need escaping. Fields not set
// here, such as `monitor_index` and `font_size`, keep the defaults of AppStateData, and the layout
// test spells those out as well, so a changed default breaks it too.
AppStateData sample() {
  AppStateData d;
  d.current_section = 2;
  // 2^64 - 1. A double cannot hold it exactly, so a writer or reader that went through floating
  // point would change it.
  d.current_task = 18446744073709551615u;
  d.theme = "dark";
  d.auto_hide = false;
  d.opacity = 255;
  // A whole number in a floating-point field: the expected text is `2.0`, not `2`.
  d.autohide_delay = 2;
  d.autoscroll_value = 1.5;
  d.autoscroll_unit = "min";
  d.banner_width_pct = 4294967295u;
  d.shortcut_next_task = "Cmd+Alt+Shift+N";
  d.recent_files = {"/home/a/t\"o\\do.txt", "/tmp/ü\n.md"};
  return d;
}

TEST(StateJson, PrettyFormIsTheStateFileLayout) {
  // Compared byte for byte, so the key order, the indent and the missing line break at the end are
  // all part of the contract.
  const char* expected =
      "{\n"
      "  \"current_section\": 2,\n"
      "  \"current_task\": 18446744073709551615,\n"
      "  \"theme\": \"dark\",\n"
      "  \"auto_hide\": false,\n"
      "  \"monitor_index\": 0,\n"
      "  \"expanded\": false,\n"
      "  \"pinned\": false,\n"
      "  \"opacity\": 255,\n"
      "  \"show_counter\": true,\n"
      "  \"autohide_delay\": 2.0,\n"
      "  \"autoscroll_value\": 1.5,\n"
      "  \"autoscroll_unit\": \"min\",\n"
      "  \"banner_position\": \"top-center\",\n"
      "  \"banner_width_pct\": 4294967295,\n"
      "  \"font_size\": \"md\",\n"
      "  \"shortcut_next_task\": \"Cmd+Alt+Shift+N\",\n"
      "  \"edit_task_mode\": \"preserve\",\n"
      "  \"recent_files\": [\n"
      "    \"/home/a/t\\\"o\\\\do.txt\",\n"
      "    \"/tmp/ü\\n.md\"\n"
      "  ]\n"
      "}";
  auto text = state_to_pretty_json(sample());
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ(*text, expected);
}

TEST(StateJson, EmptyRecentFilesStayOnTheKeyLine) {
  auto text = state_to_pretty_json(AppStateData{});
  ASSERT_TRUE(text);
  // An empty list must not be opened over two lines the way a filled one is.
  EXPECT_TRUE(text->ends_with(",\n  \"recent_files\": []\n}")) << *text;
}

TEST(StateJson, CompactFormForReplies) {
  EXPECT_EQ(state_to_json(AppStateData{}),
            "{\"current_section\":0,\"current_task\":0,\"theme\":\"system\",\"auto_hide\":true,"
            "\"monitor_index\":0,\"expanded\":false,\"pinned\":false,\"opacity\":70,\"show_counter\":true,"
            "\"autohide_delay\":0.5,\"autoscroll_value\":0.5,\"autoscroll_unit\":\"s\","
            "\"banner_position\":\"top-center\",\"banner_width_pct\":35,\"font_size\":\"md\","
            "\"shortcut_next_task\":\"Ctrl+Alt+Shift+N\",\"edit_task_mode\":\"preserve\",\"recent_files\":[]}");
  AppStateData d;
  d.recent_files = {"a", "b"};
  d.theme = std::string("\x01\x1f", 2);
  std::string json = state_to_json(d);
  EXPECT_NE(json.find("\"theme\":\"\\u0001\\u001f\""), std::string::npos) << json;
  EXPECT_TRUE(json.ends_with("\"recent_files\":[\"a\",\"b\"]}")) << json;
}

TEST(StateJson, BothFormsReadBackToTheSameRecord) {
  AppStateData d = sample();
  // Values that expose lossy number formatting: 5e-324 is the smallest positive double, and
  // 0.30000000000000004 needs 17 significant digits, since with fewer it would read back as its
  // neighbour 0.3.
  for (double v : {0.1, 1e-300, 1e300, 123456.789, -0.0, 5e-324, 0.30000000000000004}) {
    d.autohide_delay = v;
    auto pretty = state_to_pretty_json(d);
    ASSERT_TRUE(pretty);
    auto from_pretty = parse_state_json(*pretty);
    auto from_compact = parse_state_json(state_to_json(d));
    ASSERT_TRUE(from_pretty) << from_pretty.error();
    ASSERT_TRUE(from_compact) << from_compact.error();
    EXPECT_EQ(*from_pretty, d) << v;
    EXPECT_EQ(*from_compact, d) << v;
  }
}

// A record that could not be read back must not be written at all.
TEST(StateJson, PrettyFormRefusesWhatCouldNotBeReadBack) {
  AppStateData bad_text;
  // The byte 0xFF occurs nowhere in well-formed UTF-8.
  bad_text.recent_files = {"/tmp/\xff.txt"};
  AppStateData bad_number;
  // JSON has no notation for infinity.
  bad_number.autoscroll_value = INFINITY;
  EXPECT_FALSE(state_to_pretty_json(bad_text));
  EXPECT_FALSE(state_to_pretty_json(bad_number));
  // The reply stays valid JSON.
  EXPECT_NE(state_to_json(bad_text).find("\"/tmp/\xEF\xBF\xBD.txt\""), std::string::npos);
  // The compact form puts null where JSON has no number to offer. The reader refuses null for a
  // float (row `null_for_float`), which is why the pretty form has to fail instead of doing the
  // same.
  EXPECT_NE(state_to_json(bad_number).find("\"autoscroll_value\":null"), std::string::npos);
}

// One text the reader must refuse, together with what its reason has to mention.
struct BrokenCase {
  // Becomes part of the gtest test name, so it must be unique in the table and consist of letters,
  // digits and underscores.
  const char* name;
  std::function<std::string()> text;  // built when the case runs, not when the binary starts
  const char* reason_part;  // a piece of the reason that names the fault
};

// The required keys with `key` set to the raw JSON `value` (added when it is
// not among them), or left out when `value` is null.
std::string state_with(const std::string& key, const char* value) {
  // These values all differ from those of a fresh record (opacity 40 against 70, theme "light"
  // against "system"), so a reader that skipped a key and kept the default would be noticed.
  std::vector<std::pair<std::string, std::string>> fields = {
      {"current_section", "1"}, {"current_task", "2"},   {"theme", "\"light\""},
      {"auto_hide", "false"},   {"monitor_index", "3"},  {"expanded", "true"},
      {"pinned", "true"},       {"opacity", "40"},       {"show_counter", "false"},
      {"autohide_delay", "1"}};
  bool found = false;
  for (auto& [k, v] : fields)
    if (k == key) found = true, v = value ? value : "";
  // An optional or unknown key goes to the end. With an empty `key` and a null `value` nothing
  // matches, is added or is left out, which gives the plain valid object the other tests start
  // from.
  if (!found && value) fields.emplace_back(key, value);
  std::string text = "{";
  for (const auto& [k, v] : fields) {
    if (k == key && !value) continue;
    // The length exceeds 1 once a field has followed the brace. Testing the text instead of an
    // index keeps the commas right when the first field, `current_section`, is the one left out.
    if (text.size() > 1) text += ", ";
    text += "\"" + k + "\": " + v;
  }
  return text + "}";
}

// `nested("[", "]", 3)` gives `[[[]]]`. With `{"a":` as the opening piece the innermost key has no
// value, so such a text is malformed at its core and the depth limit must stop the reader before
// it gets there.
std::string nested(const std::string& open, const std::string& close, int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += open;
  for (int i = 0; i < depth; ++i) s += close;
  return s;
}

std::vector<BrokenCase> broken_cases() {
  const std::string valid = state_with("", nullptr);
  // Wraps a short, ready text as a function; the lambda keeps its own copy. The rows with huge or
  // deep texts spell out their lambda so that the text is not built along with the table.
  const auto fixed = [](std::string text) { return [text] { return text; }; };
  // The number rows sit one past a limit: 256 for u8, 4294967296 (2^32) for u32,
  // 18446744073709551616 (2^64) for u64. The wording depends on the size: 4294967296 is still an
  // integer the parser can hold and is "out of range for u32", while the 30-digit number is past
  // u64 as well and fails as "expected u32". The duplicate rows splice a second key into a valid
  // object, either in place of the closing brace or, with `insert(1, ...)`, right after the
  // opening one.
  return {
      {"empty", fixed(""), "parse error"},
      {"only_blanks", fixed(" \n "), "parse error"},
      {"top_level_array", fixed("[]"), "expected an object"},
      {"top_level_number", fixed("7"), "expected an object"},
      {"missing_theme", fixed(state_with("theme", nullptr)), "missing field `theme`"},
      {"missing_current_section", fixed(state_with("current_section", nullptr)), "missing field `current_section`"},
      {"missing_autohide_delay", fixed(state_with("autohide_delay", nullptr)), "missing field `autohide_delay`"},
      {"duplicate_known_key", fixed(valid.substr(0, valid.size() - 1) + ", \"theme\": \"dark\"}"), "duplicate field `theme`"},
      {"duplicate_unknown_key", fixed(state_with("x", "1").insert(1, "\"x\": 2, ")), "duplicate field `x`"},
      {"opacity_256", fixed(state_with("opacity", "256")), "out of range for u8"},
      {"opacity_300", fixed(state_with("opacity", "300")), "out of range for u8"},
      {"negative_task", fixed(state_with("current_task", "-1")), "-1"},
      {"fraction_for_u64", fixed(state_with("monitor_index", "3.5")), "expected u64"},
      {"exponent_for_u64", fixed(state_with("monitor_index", "1e2")), "expected u64"},
      {"width_past_u32", fixed(state_with("banner_width_pct", "4294967296")), "out of range for u32"},
      {"integer_past_u64", fixed(state_with("current_section", "18446744073709551616")), "expected u64"},
      {"huge_integer", fixed(state_with("banner_width_pct", "123456789012345678901234567890")), "expected u32"},
      {"text_for_number", fixed(state_with("banner_width_pct", "\"35\"")), "expected u32"},
      {"null_for_float", fixed(state_with("autoscroll_value", "null")), "expected f64"},
      {"float_overflow", fixed(state_with("autoscroll_value", "1e400")), "1e400"},
      {"nan_word", fixed(state_with("autoscroll_value", "NaN")), "parse error"},
      {"number_for_bool", fixed(state_with("pinned", "0")), "expected a boolean"},
      {"number_for_text", fixed(state_with("font_size", "2")), "expected a string"},
      {"object_for_text", fixed(state_with("theme", "{}")), "expected a string"},
      {"recent_not_list", fixed(state_with("recent_files", "\"a\"")), "expected a sequence"},
      {"recent_with_number", fixed(state_with("recent_files", "[\"a\", 1]")), "recent_files"},
      {"recent_with_null", fixed(state_with("recent_files", "null")), "expected a sequence"},
      {"recent_nested", fixed(state_with("recent_files", "[[\"a\"]]")), "recent_files"},
      {"trailing_garbage", fixed(valid + "x"), "end of input"},
      {"second_object", fixed(valid + "{}"), "end of input"},
      {"truncated", fixed(valid.substr(0, 60)), "parse error"},
      {"invalid_utf8_in_string", fixed(state_with("font_size", "\"m\xff\"")), "UTF-8"},
      {"invalid_utf8_outside", fixed(valid + "\xc3"), "parse error"},
      {"comment", fixed("// hi\n" + valid), "parse error"},
      {"deep_arrays", [] { return nested("[", "]", 100000); }, "expected an object"},
      {"deep_under_unknown_key", [] { return state_with("x", nested("[", "]", 100000).c_str()); }, "nesting deeper"},
      {"deep_objects", [] { return state_with("x", nested("{\"a\":", "}", 50000).c_str()); }, "nesting deeper"},
      {"ten_mb_garbage", [] { return std::string(10 << 20, '\x9c'); }, "parse error"},
      {"ten_mb_open_string", [] { return "{\"x\": \"" + std::string(10 << 20, 'a'); }, "parse error"},
  };
}

TEST(StateJson, MissingOptionalKeysTakeTheirDefaults) {
  // Holds the ten required keys and nothing else, so the checks from `autoscroll_value` on see
  // defaults.
  auto d = parse_state_json(state_with("", nullptr));
  ASSERT_TRUE(d) << d.error();
  EXPECT_EQ(d->current_section, 1u);
  EXPECT_EQ(d->current_task, 2u);
  EXPECT_EQ(d->theme, "light");
  EXPECT_FALSE(d->auto_hide);
  EXPECT_EQ(d->monitor_index, 3u);
  EXPECT_TRUE(d->expanded);
  EXPECT_TRUE(d->pinned);
  EXPECT_EQ(d->opacity, 40);
  EXPECT_FALSE(d->show_counter);
  EXPECT_EQ(d->autohide_delay, 1.0);  // an integer is a valid float
  EXPECT_EQ(d->autoscroll_value, 0.5);
  EXPECT_EQ(d->autoscroll_unit, "s");
  EXPECT_EQ(d->banner_position, "top-center");
  EXPECT_EQ(d->banner_width_pct, 35u);
  EXPECT_EQ(d->font_size, "md");
  // Differs from the "Ctrl+Alt+Shift+N" of a default-constructed record, so the reader cannot just
  // leave an absent key at what AppStateData starts with.
  EXPECT_EQ(d->shortcut_next_task, "Cmd+Alt+Shift+N");
  EXPECT_EQ(d->edit_task_mode, "preserve");
  EXPECT_TRUE(d->recent_files.empty());
}

TEST(StateJson, KeysInAnyOrderAndUnknownKeysIgnored) {
  std::string text = state_with("", nullptr);
  // Goes in right after the opening brace and ends in a comma, so the first required key can
  // follow directly. The unknown keys carry nested values, which the reader has to skip as a whole
  // to find the next key.
  text.insert(1, R"("zzz": {"a": [1, {"b": null}]}, "recent_files": ["x", "y"], "font_size": "lg", "other": [[]], )"
                 R"("banner_width_pct": 4294967295, )");
  // A UTF-8 byte order mark and blanks before the object, and blanks after it, are accepted.
  auto d = parse_state_json("\xEF\xBB\xBF " + text + "  \n\t");
  ASSERT_TRUE(d) << d.error();
  EXPECT_EQ(d->recent_files, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(d->font_size, "lg");
  EXPECT_EQ(d->banner_width_pct, 4294967295u);
}

// gtest finds this through the argument's namespace and prints the row's name on failure, instead
// of a dump of the struct's bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class BrokenStateJson : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenStateJson, IsUnusableWithAShortOneLineReason) {
  auto d = parse_state_json(GetParam().text());
  ASSERT_FALSE(d);
  // A substring is enough: the rest of the reason may change without touching the table.
  EXPECT_NE(d.error().find(GetParam().reason_part), std::string::npos) << d.error();
  EXPECT_EQ(d.error().find('\n'), std::string::npos) << d.error();
  // Holds for the 10 MB rows too, so a reason must not quote the input at length.
  EXPECT_LT(d.error().size(), 500u);
}

// The table is built while gtest registers its tests, before the first one runs. The last argument
// turns a row's `name` into the test's suffix, which shows up in filters and reports.
INSTANTIATE_TEST_SUITE_P(Cases, BrokenStateJson, ::testing::ValuesIn(broken_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velto
