#include "host/mac/updater_service.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <string>

#include <nlohmann/json.hpp>

#include "host/app_bundle_update.h"
#include "host/updater/package_install.h"
#include "host/shell_service.h"

namespace velto {
namespace {

// The first check waits until the banner is on screen: it opens a TLS
// connection, work that would only compete with the first paint.
constexpr int64_t kCheckDelaySeconds = 3;

// One install at a time: a second click while one runs is refused.
std::atomic<bool> g_installing{false};

struct Answer {
  bool ok = false;
  std::string text;  // the JSON result, or the error text
};

// The manifest's name for this Mac.
std::string mac_platform() {
#if defined(__aarch64__) || defined(__arm64__)
  return "macos-arm64";
#else
  return "macos-x86_64";
#endif
}

updater::UpdaterContext bundle_context() {
  updater::UpdaterContext context = updater::product_updater_context();
  context.platform = mac_platform();
  NSString* executable = NSBundle.mainBundle.executablePath;
  context.program = executable ? executable.fileSystemRepresentation : "";
  return context;
}

Answer check() {
  const updater::UpdaterContext context = bundle_context();
  const auto bundle = app_bundle_of(context.program);
  if (!bundle) return {false, updater::kManagedInstallation};
  auto offer = check_for_bundle_update(context, *bundle);
  if (!offer) return {false, offer.error()};
  if (!offer->has_value()) return {true, kNullReply};
  const auto& o = **offer;
  return {true, nlohmann::ordered_json{{"version", o.version}, {"notes", o.notes}, {"pub_date", o.pub_date}}.dump(
                    -1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

Answer install() {
  const updater::UpdaterContext context = bundle_context();
  const auto bundle = app_bundle_of(context.program);
  const Status status = bundle ? install_bundle_update(context, *bundle) : Status(fail(updater::kManagedInstallation));
  g_installing = false;
  return {status.ok(), status ? kNullReply : status.error()};
}

void start_worker(std::unique_ptr<PageReply> reply, bool install_update, int64_t delay_seconds) {
  // The reply stays with the main thread: the worker only carries the answer back.
  PageReply* pending = reply.release();
  std::thread([pending, install_update, delay_seconds] {
    std::this_thread::sleep_for(std::chrono::seconds(delay_seconds));
    const Answer answer = install_update ? install() : check();
    [NSOperationQueue.mainQueue addOperationWithBlock:^{
      std::unique_ptr<PageReply> owned(pending);
      if (answer.ok) owned->resolve(answer.text);
      else owned->reject(answer.text);
    }];
  }).detach();
}

}  // namespace

void run_updater_service(bool install_update, std::unique_ptr<PageReply> reply) {
  if (install_update && g_installing.exchange(true)) return reply->reject(kInstallBusy);
  start_worker(std::move(reply), install_update, install_update ? 0 : kCheckDelaySeconds);
}

}  // namespace velto
