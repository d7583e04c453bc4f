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
  return velto::run_command_line(args, velto::run_application, velto::send_banner_action);
}
