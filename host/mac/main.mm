#include <cstdio>
#include <string_view>
#include <vector>

#include "host/command_line.h"
#include "host/mac/app.h"
#include "host/mac/app_instance.h"

int main(int argc, char** argv) {
  // Finder and `open` may pass a process serial number ("-psn_0_12345") to
  // an app started from its bundle; it is not an argument of ours.
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i)
    if (!std::string_view(argv[i]).starts_with("-psn_")) args.emplace_back(argv[i]);
  const velto::CommandLine line = velto::parse_command_line(args);
  switch (line.request) {
    case velto::StartRequest::kRun:
      return velto::run_application();
    case velto::StartRequest::kHelp:
      std::fputs(velto::usage_text().c_str(), stdout);
      return 0;
    case velto::StartRequest::kVersion:
      std::fputs(velto::version_text().c_str(), stdout);
      return 0;
    case velto::StartRequest::kAction:
      return velto::send_banner_action(line.action);
    case velto::StartRequest::kUsageError:
      std::fprintf(stderr, "velto: %s\n%s", line.error.c_str(), velto::usage_text().c_str());
      return velto::kUsageExit;
  }
  return velto::kUsageExit;
}
