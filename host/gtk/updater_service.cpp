#include "host/gtk/updater_service.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "host/updater/updater.h"

namespace velto {
namespace {

constexpr std::string_view kCheck = "shell:updater.check";
constexpr std::string_view kDownloadAndInstall = "shell:updater.downloadAndInstall";

constexpr guint kCheckDelaySeconds = 3;

// One install at a time: a second click while one runs is refused.
std::atomic<bool> g_installing{false};
// Set at quit: transfers stop and nothing more is installed.
std::atomic<bool> g_quitting{false};
std::atomic<bool> g_refusal_printed{false};
// Started and joined on the main thread only.
std::vector<std::thread> g_workers;

struct Answer {
  std::unique_ptr<PageReply> reply;
  bool ok = false;
  std::string text;  // the JSON result, or the error text
};

gboolean deliver(gpointer data) {
  std::unique_ptr<Answer> answer(static_cast<Answer*>(data));
  if (answer->ok) answer->reply->resolve(answer->text);
  else answer->reply->reject(answer->text);
  return G_SOURCE_REMOVE;
}

updater::UpdaterContext context() {
  updater::UpdaterContext context = updater::product_updater_context();
  context.cancel = &g_quitting;
  return context;
}

// The page shows nothing for a failed check; a user who wonders why no update
// ever shows finds the reason in the terminal or the journal.
void print_refusal_once(const std::string& error) {
  if (updater::is_refusal(error) && !g_refusal_printed.exchange(true)) std::fprintf(stderr, "velto: %s\n", error.c_str());
}

void check(Answer& answer) {
  auto offer = updater::check_for_update(context());
  if (!offer) {
    answer.text = offer.error();
    print_refusal_once(answer.text);
    return;
  }
  answer.ok = true;
  if (!offer->has_value()) {
    answer.text = "null";
    return;
  }
  const auto& o = **offer;
  answer.text = nlohmann::ordered_json{{"version", o.version}, {"notes", o.notes}, {"pub_date", o.pub_date}}.dump(
      -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void download_and_install(Answer& answer) {
  const Status status = updater::download_and_install(context());
  g_installing = false;
  answer.ok = status.ok();
  answer.text = status ? "null" : status.error();
  if (!status) print_refusal_once(answer.text);
}

void start_worker(Answer* answer, bool install) {
  g_workers.emplace_back([answer, install] {
    if (install) download_and_install(*answer);
    else check(*answer);
    // The reply belongs to the main loop: answer and release it there. After
    // quit there is no main loop, and WebKit's objects are not this thread's
    // to free: the process is ending, so let them be.
    if (g_quitting) {
      (void)answer->reply.release();
      delete answer;
      return;
    }
    g_main_context_invoke(nullptr, deliver, answer);
  });
}

}  // namespace

bool is_updater_service(std::string_view name) { return name == kCheck || name == kDownloadAndInstall; }

void run_updater_service(std::string_view name, std::unique_ptr<PageReply> reply) {
  const bool install = name == kDownloadAndInstall;
  if (install && g_installing.exchange(true)) return reply->reject("updater: an update is already being installed");
  auto* answer = new Answer{std::move(reply), false, {}};
  if (install) return start_worker(answer, true);
  // The page asks right after showing the window. The check opens a TLS
  // connection, work that would only compete with the first paint; it starts
  // once the banner is on screen.
  g_timeout_add_seconds(
      kCheckDelaySeconds,
      [](gpointer data) {
        start_worker(static_cast<Answer*>(data), false);
        return G_SOURCE_REMOVE;
      },
      answer);
}

void stop_updater_service() {
  g_quitting = true;
  for (std::thread& worker : g_workers) worker.join();
  g_workers.clear();
}

}  // namespace velto
