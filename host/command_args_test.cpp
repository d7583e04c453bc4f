/*
 * Checks how decode_args turns a JSON argument object into typed values, guided by a table of
 * ArgSpec rows. The parameterized cases feed it one bad input apiece and compare the full error
 * string, so the wording, the key blamed and the command name are pinned together. The plain tests
 * cover accepted input: value order, unlisted keys, the integer range, optional text and commands
 * with an empty table. No test changes shared state, so they can run in any order.
 */
#include "host/command_args.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

using nlohmann::json;

// Row order matters twice. Decoded values come back at the same positions as their rows, and when
// both keys are missing the first row is the one reported, so {} blames filePath.
constexpr ArgSpec kToggleArgs[] = {{"filePath", ArgType::text}, {"lineNumber", ArgType::index}};

struct BadArgsCase {
  // Becomes the test's name through the lambda at the end of the suite, so it must be unique and
  // made of letters, digits and underscores.
  const char* label;
  // Kept as JSON text and parsed in the test, so a case can also hold a top-level array or null.
  const char* args;
  const char* error;
};

class DecodeBadArgs : public testing::TestWithParam<BadArgsCase> {};

TEST_P(DecodeBadArgs, FailsNamingTheArgumentAndTheCommand) {
  const BadArgsCase& c = GetParam();
  Result<std::vector<ArgValue>> decoded = decode_args("cmd_toggle_task", kToggleArgs, json::parse(c.args));
  ASSERT_FALSE(decoded.ok());
  EXPECT_EQ(decoded.error(), c.error);
}

// 18446744073709551616 is one more than a uint64_t holds; the JSON parser stores it as a
// floating-point number, so it fails the same way as 2.5. Null arguments count as an object
// without keys and blame the first row, while an array is refused as a whole and no key is named.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeBadArgs,
    testing::Values(
        BadArgsCase{"missing_index", R"({"filePath":"/t.txt"})",
                    "invalid args 'lineNumber' for command 'cmd_toggle_task': missing required key"},
        BadArgsCase{"missing_both_reports_first", R"({})",
                    "invalid args 'filePath' for command 'cmd_toggle_task': missing required key"},
        BadArgsCase{"null_index", R"({"filePath":"/t.txt","lineNumber":null})",
                    "invalid args 'lineNumber' for command 'cmd_toggle_task': expected a non-negative integer"},
        BadArgsCase{"null_text", R"({"filePath":null,"lineNumber":1})",
                    "invalid args 'filePath' for command 'cmd_toggle_task': expected a string"},
        BadArgsCase{"number_for_text", R"({"filePath":3,"lineNumber":1})",
                    "invalid args 'filePath' for command 'cmd_toggle_task': expected a string"},
        BadArgsCase{"text_for_index", R"({"filePath":"/t.txt","lineNumber":"3"})",
                    "invalid args 'lineNumber' for command 'cmd_toggle_task': expected a non-negative integer"},
        BadArgsCase{"bool_for_index", R"({"filePath":"/t.txt","lineNumber":true})",
                    "invalid args 'lineNumber' for command 'cmd_toggle_task': expected a non-negative integer"},
        BadArgsCase{"negative", R"({"filePath":"/t.txt","lineNumber":-1})",
                    "invalid args 'lineNumber' for command 'cmd_toggle_task': expected a non-negative integer"},
        BadArgsCase{"fraction", R"({"filePath":"/t.txt","lineNumber":2.5})",
                    "invalid args 'lineNumber' for command 'cmd_toggle_task': expected a non-negative integer"},
        BadArgsCase{"two_to_the_64", R"({"filePath":"/t.txt","lineNumber":18446744073709551616})",
                    "invalid args 'lineNumber' for command 'cmd_toggle_task': expected a non-negative integer"},
        BadArgsCase{"array_args", R"([1,2])", "invalid args for command 'cmd_toggle_task': expected a JSON object"},
        BadArgsCase{"null_args", R"(null)",
                    "invalid args 'filePath' for command 'cmd_toggle_task': missing required key"}),
    [](const testing::TestParamInfo<BadArgsCase>& info) { return info.param.label; });

TEST(DecodeArgs, TakesValuesInTableOrderWhateverTheKeyOrder) {
  Result<std::vector<ArgValue>> decoded =
      decode_args("cmd_toggle_task", kToggleArgs, json::parse(R"({"lineNumber":3,"filePath":"/t.txt"})"));
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  // filePath is second in the JSON but first in the table. std::get throws on the wrong
  // alternative, so these lines check the decoded type as well as the value.
  EXPECT_EQ(std::get<std::string>((*decoded)[0]), "/t.txt");
  EXPECT_EQ(std::get<uint64_t>((*decoded)[1]), 3u);
}

TEST(DecodeArgs, IgnoresKeysTheTableDoesNotList) {
  // Also shows the lower bounds: an empty string is a valid text and 0 a valid index.
  Result<std::vector<ArgValue>> decoded = decode_args(
      "cmd_toggle_task", kToggleArgs, json::parse(R"({"filePath":"","lineNumber":0,"extra":{"x":[1]},"mode":5})"));
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  EXPECT_EQ(std::get<uint64_t>((*decoded)[1]), 0u);
}

// The shell may build arguments in C++, where a literal 3 is a signed number.
TEST(DecodeArgs, AcceptsSignedNonNegativeIntegers) {
  Result<std::vector<ArgValue>> decoded =
      decode_args("cmd_toggle_task", kToggleArgs, json{{"filePath", ""}, {"lineNumber", 3}});
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  EXPECT_EQ(std::get<uint64_t>((*decoded)[1]), 3u);
  // -3 is stored as a signed number just as 3 is, so it is refused for its value and not for how
  // it is stored.
  EXPECT_FALSE(decode_args("cmd_toggle_task", kToggleArgs, json{{"filePath", ""}, {"lineNumber", -3}}).ok());
}

TEST(DecodeArgs, AcceptsTheWholeUnsignedRange) {
  // This is 2^64 - 1, the largest index there is; one more is the two_to_the_64 case above.
  Result<std::vector<ArgValue>> decoded = decode_args(
      "cmd_toggle_task", kToggleArgs, json::parse(R"({"filePath":"","lineNumber":18446744073709551615})"));
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  EXPECT_EQ(std::get<uint64_t>((*decoded)[1]), UINT64_MAX);
}

TEST(DecodeArgs, AnOptionalTextMayBeMissingOrNull) {
  const ArgSpec specs[] = {{"filePath", ArgType::text}, {"expectedText", ArgType::optional_text}};
  using Seen = std::optional<std::string>;
  // A missing key and null both decode to nullopt, while "" decodes to a present but empty string,
  // so a command can tell "no text given" from "the text was empty".
  const std::vector<std::pair<std::string, Seen>> cases = {
      {R"({"filePath":""})", std::nullopt},
      {R"({"filePath":"","expectedText":null})", std::nullopt},
      {R"({"filePath":"","expectedText":""})", Seen("")},
      {R"({"filePath":"","expectedText":"milk"})", Seen("milk")},
  };
  for (const auto& [args, seen] : cases) {
    Result<std::vector<ArgValue>> decoded = decode_args("cmd_toggle_task", specs, json::parse(args));
    ASSERT_TRUE(decoded.ok()) << args << ": " << decoded.error();
    EXPECT_EQ(std::get<Seen>((*decoded)[1]), seen) << args;
  }
  // Optional excuses absence, not a wrong type: 3 gets the same error as it would for a required
  // text.
  Result<std::vector<ArgValue>> wrong =
      decode_args("cmd_toggle_task", specs, json::parse(R"({"filePath":"","expectedText":3})"));
  ASSERT_FALSE(wrong.ok());
  EXPECT_EQ(wrong.error(), "invalid args 'expectedText' for command 'cmd_toggle_task': expected a string");
}

TEST(DecodeArgs, CommandsWithoutArgumentsTakeAnyObjectOrNothing) {
  EXPECT_TRUE(decode_args("cmd_get_state", {}, json::object()).ok());
  // json() is null. It passes here because no row asks for a key; with kToggleArgs the same null
  // fails on filePath.
  EXPECT_TRUE(decode_args("cmd_get_state", {}, json()).ok());
  EXPECT_TRUE(decode_args("cmd_get_state", {}, json::parse(R"({"x":1})")).ok());
}

}  // namespace
}  // namespace velto
