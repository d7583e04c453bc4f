/*
 * Turns the program's arguments into one request and carries it out. parse_command_line decides
 * what is wanted without touching files or output. run_command_line then prints a text, hands an
 * action to `send`, or resolves a named file through check_task_file and passes the result to
 * `run`. Refusals travel as a kUsageError line or a failed Result, and end as a message on stderr
 * with kUsageExit. No state is kept between calls.
 */
#include "host/command_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/app_config.h"

namespace velto {
namespace {

// True for an option that names an action, such as "--next-task".
bool is_banner_action(std::string_view option) {
  // Must come before substr(2), which throws when the option is shorter than two characters; a
  // lone "-" does get this far.
  if (!option.starts_with("--")) return false;
  for (std::string_view action : kBannerActions)
    if (option.substr(2) == action) return true;
  return false;
}

// The values follow the field order request, action, file, error. The last three are all strings,
// so reordering the struct would still compile and put the message in the wrong field.
CommandLine usage_error(std::string error) { return {StartRequest::kUsageError, {}, {}, std::move(error)}; }

// `rest` starts at the file name, with any leading "--" already removed: for "-- a b" it is {a, b}
// and the error names b.
CommandLine open_file(std::span<const std::string_view> rest) {
  if (rest.empty()) return {};  // a bare "--": nothing but the banner
  if (rest.size() > 1) return usage_error("one task file at a time; unexpected '" + std::string(rest[1]) + "'");
  return {StartRequest::kOpenFile, {}, std::string(rest[0]), {}};
}

}  // namespace

CommandLine parse_command_line(std::span<const std::string_view> args) {
  if (args.empty()) return {};
  const std::string_view first = args.front();
  // "--" ends the options, for a file whose name starts with "-".
  if (first == "--") return open_file(args.subspan(1));
  // A lone "-" would mean standard input, which is no task file.
  if (!first.starts_with('-')) return open_file(args);
  StartRequest request;
  if (first == "--help" || first == "-h")
    request = StartRequest::kHelp;
  else if (first == "--version")
    request = StartRequest::kVersion;
  else if (is_banner_action(first))
    request = StartRequest::kAction;
  else
    return usage_error("unknown option '" + std::string(first) + "'");
  // Each option stands alone: "--help --version" asks for two answers.
  if (args.size() > 1) return usage_error("'" + std::string(first) + "' takes no further arguments");
  CommandLine line{request, {}, {}, {}};
  // Drops the dashes, so "--show" is sent as "show", the spelling in kBannerActions.
  if (request == StartRequest::kAction) line.action = std::string(first.substr(2));
  return line;
}

// The action options are written out by hand, so a name added to kBannerActions has to be added
// here too.
std::string usage_text() {
  return "Usage: velto [FILE]\n"
         "  or:  velto OPTION\n"
         "Shows the banner: one task at a time from a plain-text task file, in a strip\n"
         "at the top of the display. It runs on X11, on XWayland, and natively on\n"
         "Wayland compositors with layer-shell (KDE Plasma, sway, Hyprland).\n"
         "\n"
         "With FILE, the banner shows that task file, as choosing it with + does: it\n"
         "becomes the current file and goes first in the recent files. A relative\n"
         "FILE is taken from the current folder; \"--\" before it allows a name that\n"
         "starts with \"-\".\n"
         "\n"
         "A second start brings the running banner out, and hands FILE over to it.\n"
         "The options below, but for help and version, are sent to the running\n"
         "banner over the session bus and need it running.\n"
         "\n"
         "Options:\n"
         "      --next-task  tick the current task if it is open, and step on, as the\n"
         "                   global shortcut does\n"
         "      --show       bring the banner out of its ghost bar\n"
         "      --hide       send the banner to its ghost bar\n"
         "      --quit       close the banner\n"
         "  -h, --help       show this help and exit\n"
         "      --version    show the version and exit\n"
         "\n"
         "Exit status: 0 on success, 1 when no display or no running banner could be\n"
         "reached, 2 for a wrong option or a FILE that cannot be opened.\n";
}

std::string usage_error_text(std::string_view error) {
  return "velto: " + std::string(error) + "\nTry 'velto --help' for more information.\n";
}

std::string version_text() { return "velto " + std::string(app_config::kVersion) + "\n"; }

Result<std::string> check_task_file(std::string_view file, const std::filesystem::path& cwd) {
  const std::filesystem::path given(file);
  const std::string path = (given.is_absolute() ? given : cwd / given).lexically_normal().string();
  // Quotes the name as the user gave it, not the resolved path.
  auto refused = [&](const char* reason) { return fail("cannot open '" + std::string(file) + "': " + reason); };
  // Joining an empty name to `cwd` yields the folder itself, so without this check the reason
  // would be "Is a directory".
  if (file.empty()) return refused(std::strerror(ENOENT));
  // Opened rather than stat'ed alone: only an open tells whether this user
  // may read it. Non-blocking, so a FIFO is refused instead of waited on.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return refused(std::strerror(errno));
  struct stat info;
  const bool stated = ::fstat(fd, &info) == 0;
  // Saved before close(), which may overwrite errno; it means something only when fstat failed.
  const int error = errno;
  ::close(fd);
  if (!stated) return refused(std::strerror(error));
  // Opening a folder read-only succeeds, so it has to be refused here, in the system's own
  // wording.
  if (S_ISDIR(info.st_mode)) return refused(std::strerror(EISDIR));
  if (!S_ISREG(info.st_mode)) return refused("not a regular file");
  return path;
}

int run_command_line(std::span<const std::string_view> args, const RunBanner& run, const SendBannerAction& send) {
  const CommandLine line = parse_command_line(args);
  switch (line.request) {
    case StartRequest::kRun:
      return run(std::nullopt);
    case StartRequest::kOpenFile: {
      // Checked here, before any display or bus: a file that cannot be opened
      // leaves a running banner as it is.
      std::error_code no_cwd;
      // The overload with an error code returns an empty path instead of throwing when the current
      // folder is gone, so an absolute FILE still works then.
      const Result<std::string> file = check_task_file(line.file, std::filesystem::current_path(no_cwd));
      if (!file) {
        std::fprintf(stderr, "velto: %s\n", file.error().c_str());
        return kUsageExit;
      }
      // The path is absolute by now, so it names the same file to a banner that was started in
      // another folder.
      return run(*file);
    }
    case StartRequest::kHelp:
      std::fputs(usage_text().c_str(), stdout);
      return 0;
    case StartRequest::kVersion:
      std::fputs(version_text().c_str(), stdout);
      return 0;
    case StartRequest::kAction:
      return send(line.action);
    case StartRequest::kUsageError:
      std::fputs(usage_error_text(line.error).c_str(), stderr);
      return kUsageExit;
  }
  // Reached only by a value outside the enumerators. The switch has no default, so compilers can
  // warn when a new request lacks a case.
  return kUsageExit;
}

}  // namespace velto
