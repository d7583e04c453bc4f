#include "host/gtk/updater_service.h"

#include <atomic>
#include <string>
#include <thread>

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

void check(Answer& answer) {
  auto offer = updater::check_for_update(updater::product_updater_context());
  if (!offer) {
    answer.text = offer.error();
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
  const Status status = updater::download_and_install(updater::product_updater_context());
  g_installing = false;
  answer.ok = status.ok();
  answer.text = status ? "null" : status.error();
}

void start_worker(Answer* answer, bool install) {
  std::thread([answer, install] {
    if (install) download_and_install(*answer);
    else check(*answer);
    // The reply belongs to the main loop: answer and release it there.
    g_main_context_invoke(nullptr, deliver, answer);
  }).detach();
}

}  // namespace

bool is_updater_service(std::string_view name) { return name == kCheck || name == kDownloadAndInstall; }

void run_updater_service(std::string_view name, std::unique_ptr<PageReply> reply) {
  const bool install = name == kDownloadAndInstall;
  if (install && g_installing.exchange(true)) return reply->reject("updater: an update is already being installed");
  auto* answer = new Answer{std::move(reply), false, {}};
  if (install) return start_worker(answer, true);
  // The page asks right after showing the window. The check reads the package
  // manager's file lists and opens a TLS connection, work that would only
  // compete with the first paint; it starts once the banner is on screen.
  g_timeout_add_seconds(
      kCheckDelaySeconds,
      [](gpointer data) {
        start_worker(static_cast<Answer*>(data), false);
        return G_SOURCE_REMOVE;
      },
      answer);
}

}  // namespace velto
