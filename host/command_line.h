// velto's command line: what a start asks for, decided without a display,
// so --help and --version work anywhere (a terminal over ssh, a package
// build, a man-page generator).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"

namespace velto {

enum class StartRequest {
  kRun,         // no arguments: show the banner
  kOpenFile,    // a task file: show the banner with it, or hand it to the running one
  kHelp,        // --help, -h: usage on stdout, exit 0
  kVersion,     // --version: "velto 1.0.6" on stdout, exit 0
  kAction,      // --next-task, --show, --hide, --quit: sent to the running banner
  kUsageError,  // anything else: the reason and a hint on stderr, exit 2
};

struct CommandLine {
  StartRequest request = StartRequest::kRun;
  std::string action;  // the banner's action, for kAction ("next-task", ...)
  std::string file;    // the task file as given, for kOpenFile
  std::string error;   // why, for kUsageError
};

// The running banner's actions, each also an option of its own name.
inline constexpr std::string_view kBannerActions[] = {"next-task", "show", "hide", "quit"};

// Exit status of a start the command line refused, and of a task file that
// cannot be opened.
inline constexpr int kUsageExit = 2;

// `args` are the arguments after the program name.
CommandLine parse_command_line(std::span<const std::string_view> args);

// The usage text, ending in a newline.
std::string usage_text();

// What a refused start prints on stderr: the reason, then where help is.
std::string usage_error_text(std::string_view error);

// "velto 1.0.6\n".
std::string version_text();

// The task file named on the command line (or handed over by a second start),
// checked before anything else happens: its absolute path, made from `cwd`
// when relative, with "." and ".." taken out as the shell's `cd` would. Fails
// with "cannot open 'FILE': " and the reason when it is missing, a folder, not
// a regular file, or cannot be read.
Result<std::string> check_task_file(std::string_view file, const std::filesystem::path& cwd);

// Carries out a command line with the backend's own ways to run the banner
// (with the checked task file, if one was named) and to send an action to a
// running one; the process's exit status.
using RunBanner = std::function<int(const std::optional<std::string>& file)>;
using SendBannerAction = std::function<int(std::string_view action)>;
int run_command_line(std::span<const std::string_view> args, const RunBanner& run, const SendBannerAction& send);

}  // namespace velto
