#include "host/command_line.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/app_config.h"

namespace velto {
namespace {

TEST(ParseCommandLine, DecidesWhatAStartAsksFor) {
  struct Case {
    std::vector<std::string_view> args;
    StartRequest request;
    std::string action_or_error;
  };
  const Case cases[] = {
      {{}, StartRequest::kRun, ""},
      {{"--help"}, StartRequest::kHelp, ""},
      {{"-h"}, StartRequest::kHelp, ""},
      {{"--version"}, StartRequest::kVersion, ""},
      {{"--next-task"}, StartRequest::kAction, "next-task"},
      {{"--show"}, StartRequest::kAction, "show"},
      {{"--hide"}, StartRequest::kAction, "hide"},
      {{"--quit"}, StartRequest::kAction, "quit"},
      {{"next-task"}, StartRequest::kUsageError, "unexpected argument 'next-task'"},
      {{"-next-task"}, StartRequest::kUsageError, "unknown option '-next-task'"},
      {{"--next"}, StartRequest::kUsageError, "unknown option '--next'"},
      {{"--show", "--hide"}, StartRequest::kUsageError, "'--show' takes no further arguments"},
      {{"--verbose"}, StartRequest::kUsageError, "unknown option '--verbose'"},
      {{"-v"}, StartRequest::kUsageError, "unknown option '-v'"},
      {{"--"}, StartRequest::kUsageError, "unknown option '--'"},
      {{"-"}, StartRequest::kUsageError, "unknown option '-'"},
      {{"--help=x"}, StartRequest::kUsageError, "unknown option '--help=x'"},
      {{"--HELP"}, StartRequest::kUsageError, "unknown option '--HELP'"},
      {{"tasks.txt"}, StartRequest::kUsageError, "unexpected argument 'tasks.txt'"},
      {{""}, StartRequest::kUsageError, "unexpected argument ''"},
      {{"--help", "--version"}, StartRequest::kUsageError, "'--help' takes no further arguments"},
      {{"--version", "x"}, StartRequest::kUsageError, "'--version' takes no further arguments"},
      {{"x", "--help"}, StartRequest::kUsageError, "unexpected argument 'x'"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (std::string_view arg : c.args) shown += "<" + std::string(arg) + ">";
    const CommandLine line = parse_command_line(c.args);
    EXPECT_EQ(line.request, c.request) << shown;
    if (c.request == StartRequest::kAction) {
      EXPECT_EQ(line.action, c.action_or_error) << shown;
      EXPECT_EQ(line.error, "") << shown;
    } else {
      EXPECT_EQ(line.action, "") << shown;
      EXPECT_EQ(line.error, c.action_or_error) << shown;
    }
  }
}

TEST(CommandLineTexts, NameTheProgramItsOptionsAndVersion) {
  const std::string usage = usage_text();
  EXPECT_TRUE(usage.starts_with("Usage: velto"));
  EXPECT_TRUE(usage.ends_with("\n"));
  for (const char* option : {"--help", "--version", "--next-task", "--show", "--hide", "--quit"}) EXPECT_NE(usage.find(option), std::string::npos) << option;
  EXPECT_EQ(version_text(), "velto " + std::string(app_config::kVersion) + "\n");
}

}  // namespace
}  // namespace velto
