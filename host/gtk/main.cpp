/*
 * Passes the arguments to run_command_line, along with the functions that run the application and
 * send a banner action.
 */
#include <string_view>
#include <vector>

#include "host/command_line.h"
#include "host/gtk/app.h"
#include "host/gtk/app_instance.h"

int main(int argc, char** argv) {
  // Leaves out argv[0], the program name.
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  return velto::run_command_line(args, velto::run_application, velto::send_banner_action);
}
