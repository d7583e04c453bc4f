#include "host/command_line.h"

#include "host/app_config.h"

namespace velto {

CommandLine parse_command_line(std::span<const std::string_view> args) {
  if (args.empty()) return {};
  const std::string_view first = args.front();
  StartRequest request;
  if (first == "--help" || first == "-h")
    request = StartRequest::kHelp;
  else if (first == "--version")
    request = StartRequest::kVersion;
  else if (first.starts_with('-'))
    return {StartRequest::kUsageError, "unknown option '" + std::string(first) + "'"};
  else
    return {StartRequest::kUsageError, "unexpected argument '" + std::string(first) + "'"};
  // Each option stands alone: "--help --version" asks for two answers.
  if (args.size() > 1)
    return {StartRequest::kUsageError, "'" + std::string(first) + "' takes no further arguments"};
  return {request, {}};
}

std::string usage_text() {
  return "Usage: velto [OPTION]\n"
         "Shows the banner: one task at a time from a plain-text task file, in a strip\n"
         "at the top of the display. It needs an X11 display (XWayland on Wayland).\n"
         "\n"
         "Options:\n"
         "  -h, --help     show this help and exit\n"
         "      --version  show the version and exit\n";
}

std::string version_text() { return "velto " + std::string(app_config::kVersion) + "\n"; }

}  // namespace velto
