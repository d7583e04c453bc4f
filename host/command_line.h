// velto's command line: what a start asks for, decided without a display,
// so --help and --version work anywhere (a terminal over ssh, a package
// build, a man-page generator).
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace velto {

enum class StartRequest {
  kRun,         // no arguments: show the banner
  kHelp,        // --help, -h: usage on stdout, exit 0
  kVersion,     // --version: "velto 1.0.6" on stdout, exit 0
  kAction,      // --next-task, --show, --hide, --quit: sent to the running banner
  kUsageError,  // anything else: the reason and usage on stderr, exit 2
};

struct CommandLine {
  StartRequest request = StartRequest::kRun;
  std::string action;  // the banner's action, for kAction ("next-task", ...)
  std::string error;   // why, for kUsageError
};

// The running banner's actions, each also an option of its own name.
inline constexpr std::string_view kBannerActions[] = {"next-task", "show", "hide", "quit"};

// Exit status of a start the command line refused.
inline constexpr int kUsageExit = 2;

// `args` are the arguments after the program name.
CommandLine parse_command_line(std::span<const std::string_view> args);

// The usage text, ending in a newline.
std::string usage_text();

// "velto 1.0.6\n".
std::string version_text();

}  // namespace velto
