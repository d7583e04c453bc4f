// velto-headless: the command core without a window, over stdin and stdout.
//
// One JSON request per line in: {"id": 7, "cmd": "cmd_toggle_task", "args": {...}}.
// One line out per request, in order: {"id":7,"ok":<result>} or
// {"id":7,"error":"<text>"}. A request may carry "have", as a page's
// document call does. Events interleave as they happen:
// {"event":"file-changed","payload":null}. Ends at end of input.
// Tests isolate it by setting HOME and XDG_DATA_HOME.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "host/app_config.h"
#include "host/command_line.h"
#include "host/dispatch.h"
#include "host/document_sync.h"
#include "host/setup.h"

namespace velto {
namespace {

using nlohmann::json;

std::string json_text(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// Replies and events come from two threads; each line goes out whole.
class LineWriter {
 public:
  // False once stdout is gone; the reader then stops.
  bool write_line(std::string line) {
    line.push_back('\n');
    std::lock_guard lock(mutex_);
    std::string_view rest = line;
    while (!rest.empty()) {
      const ssize_t n = ::write(STDOUT_FILENO, rest.data(), rest.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      rest.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }

 private:
  std::mutex mutex_;
};

std::string error_line(const json& id, std::string_view text) {
  return R"({"id":)" + json_text(id) + R"(,"error":)" + json_text(json(text)) + "}";
}

// A request id is echoed back as given; only numbers and strings qualify.
bool is_valid_id(const json& id) { return id.is_number() || id.is_string(); }

std::string handle_request(CommandContext& ctx, DocumentSync& sync, std::string_view line) {
  const json request = json::parse(line, nullptr, /*allow_exceptions=*/false);
  if (request.is_discarded()) return error_line(nullptr, "bad request: not valid JSON");
  if (!request.is_object()) return error_line(nullptr, "bad request: not a JSON object");

  const auto id_it = request.find("id");
  if (id_it == request.end()) return error_line(nullptr, "bad request: no \"id\"");
  if (!is_valid_id(*id_it)) return error_line(nullptr, "bad request: \"id\" must be a number or a string");
  const json& id = *id_it;

  const auto cmd_it = request.find("cmd");
  if (cmd_it == request.end() || !cmd_it->is_string()) {
    return error_line(id, "bad request: \"cmd\" must be a string");
  }
  // By reference: a copy of the arguments is recursive, and a request nested
  // 100,000 levels deep would overflow the stack.
  static const json kNoArgs;
  const auto args_it = request.find("args");
  const json& args = args_it == request.end() ? kNoArgs : *args_it;

  // A page's document call names the version it holds: the reply is then
  // the page's form (host/document_sync.h), as the window's bridge sends it.
  std::optional<PageDocument> page;
  if (const auto have = request.find("have"); have != request.end() && have->is_string())
    page.emplace(PageDocument{sync, have->get_ref<const std::string&>()});
  Result<std::string> result =
      dispatch_command(ctx, cmd_it->get_ref<const std::string&>(), args, page ? &*page : nullptr);
  if (!result) return error_line(id, result.error());
  return R"({"id":)" + json_text(id) + R"(,"ok":)" + *result + "}";
}

std::string headless_usage_text() {
  std::string text =
      "Usage: velto-headless [OPTION]\n"
      "Answers the Velto banner's commands without a window: one JSON request a line\n"
      "on standard input, such as\n"
      "  {\"id\": 7, \"cmd\": \"cmd_toggle_task\", \"args\": {\"filePath\": \"/tmp/t.txt\", \"lineNumber\": 3}}\n"
      "and one line a request on standard output, in order: {\"id\":7,\"ok\":RESULT} or\n"
      "{\"id\":7,\"error\":\"TEXT\"}. Changes to a watched file come as\n"
      "{\"event\":\"file-changed\",\"payload\":null}. It ends at the end of its input.\n"
      "\n"
      "Options:\n"
      "  -h, --help     show this help and exit\n"
      "      --version  show the version and exit\n"
      "\n"
      "Commands and their arguments (keys of \"args\"; [optional]):\n";
  for (const std::string& synopsis : command_synopses()) text += "  " + synopsis + "\n";
  return text;
}

bool is_blank(std::string_view line) { return line.find_first_not_of(" \t\r\n") == std::string_view::npos; }

int run() {
  ::signal(SIGPIPE, SIG_IGN);  // a closed stdout shows up as a failed write instead

  Result<HostSetup> setup = run_setup_step();
  if (!setup) {
    std::fprintf(stderr, "velto-headless: %s\n", setup.error().c_str());
    return 1;
  }

  LineWriter out;
  EventSink emit = [&out](const char* event) {
    out.write_line(R"({"event":)" + json_text(json(event)) + R"(,"payload":null})");
  };
  CommandContext ctx{*setup->state, nullptr, emit, setup->resource_dir};
  DocumentSync sync;

  std::ios::sync_with_stdio(false);
  std::string line;
  while (std::getline(std::cin, line)) {
    if (is_blank(line)) continue;
    if (!out.write_line(handle_request(ctx, sync, line))) break;
  }

  // Stop the watcher's thread before `out` goes away.
  if (Result<WatcherLock> watcher = setup->state->lock_watcher()) watcher->slot().reset();
  return 0;
}

}  // namespace
}  // namespace velto

int main(int argc, char** argv) {
  // Options are answered before the set-up step: --help and --version create
  // no data folder and read no input.
  const std::string_view option = argc > 1 ? argv[1] : "";
  if (argc == 2 && (option == "--help" || option == "-h")) {
    std::fputs(velto::headless_usage_text().c_str(), stdout);
    return 0;
  }
  if (argc == 2 && option == "--version") {
    std::printf("velto-headless %s\n", std::string(velto::app_config::kVersion).c_str());
    return 0;
  }
  if (argc > 1) {
    const bool known = option == "--help" || option == "-h" || option == "--version";
    const std::string why = known                     ? "'" + std::string(option) + "' takes no further arguments"
                            : option.starts_with('-') ? "unknown option '" + std::string(option) + "'"
                                                      : "unexpected argument '" + std::string(option) + "'";
    std::fprintf(stderr, "velto-headless: %s\n%s", why.c_str(), velto::headless_usage_text().c_str());
    return velto::kUsageExit;
  }
  return velto::run();
}
