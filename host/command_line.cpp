#include "host/command_line.h"

#include "host/app_config.h"

namespace velto {
namespace {

// True for an option that names an action, such as "--next-task".
bool is_banner_action(std::string_view option) {
  if (!option.starts_with("--")) return false;
  for (std::string_view action : kBannerActions)
    if (option.substr(2) == action) return true;
  return false;
}

}  // namespace

CommandLine parse_command_line(std::span<const std::string_view> args) {
  if (args.empty()) return {};
  const std::string_view first = args.front();
  StartRequest request;
  if (first == "--help" || first == "-h")
    request = StartRequest::kHelp;
  else if (first == "--version")
    request = StartRequest::kVersion;
  else if (is_banner_action(first))
    request = StartRequest::kAction;
  else if (first.starts_with('-'))
    return {StartRequest::kUsageError, {}, "unknown option '" + std::string(first) + "'"};
  else
    return {StartRequest::kUsageError, {}, "unexpected argument '" + std::string(first) + "'"};
  // Each option stands alone: "--help --version" asks for two answers.
  if (args.size() > 1)
    return {StartRequest::kUsageError, {}, "'" + std::string(first) + "' takes no further arguments"};
  CommandLine line{request, {}, {}};
  if (request == StartRequest::kAction) line.action = std::string(first.substr(2));
  return line;
}

std::string usage_text() {
  return "Usage: velto [OPTION]\n"
         "Shows the banner: one task at a time from a plain-text task file, in a strip\n"
         "at the top of the display. It needs an X11 display (XWayland on Wayland).\n"
         "\n"
         "A second start shows the running banner; the options below, but for help\n"
         "and version, are sent to it (over the session bus) and need it running.\n"
         "\n"
         "Options:\n"
         "      --next-task  tick the current task and step on, as the global shortcut does\n"
         "      --show       bring the banner out of its ghost bar\n"
         "      --hide       send the banner to its ghost bar\n"
         "      --quit       close the banner\n"
         "  -h, --help       show this help and exit\n"
         "      --version    show the version and exit\n";
}

std::string version_text() { return "velto " + std::string(app_config::kVersion) + "\n"; }

}  // namespace velto
