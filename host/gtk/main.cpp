#include <cstdio>
#include <string_view>
#include <vector>

#include "host/command_line.h"
#include "host/gtk/app.h"
#include "host/gtk/app_instance.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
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
