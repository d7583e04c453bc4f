#include <cstdio>
#include <filesystem>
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
    case velto::StartRequest::kOpenFile: {
      // Checked here, before anything starts: a file that cannot be opened
      // leaves a running banner as it is.
      std::error_code no_cwd;
      const velto::Result<std::string> file = velto::check_task_file(line.file, std::filesystem::current_path(no_cwd));
      if (!file) {
        std::fprintf(stderr, "velto: %s\n", file.error().c_str());
        return velto::kUsageExit;
      }
      return velto::run_application(*file);
    }
    case velto::StartRequest::kHelp:
      std::fputs(velto::usage_text().c_str(), stdout);
      return 0;
    case velto::StartRequest::kVersion:
      std::fputs(velto::version_text().c_str(), stdout);
      return 0;
    case velto::StartRequest::kAction:
      return velto::send_banner_action(line.action);
    case velto::StartRequest::kUsageError:
      std::fputs(velto::usage_error_text(line.error).c_str(), stderr);
      return velto::kUsageExit;
  }
  return velto::kUsageExit;
}
