#include "host/gtk/page_bridge.h"

#include <malloc.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/dispatch.h"
#include "host/gtk/page_reply.h"
#include "host/gtk/shell_services.h"
#include "host/page_console.h"
#include "host/page_policy.h"
#include "host/page_wire.h"

namespace velto {
namespace {

// A reply this large leaves tens of megabytes freed behind it.
constexpr size_t kLargeReply = 1 << 20;

// With G_MESSAGES_DEBUG=velto-bridge, one line per command answered and per
// event sent: how often the page is sent a document, which tests count.
void log_trip(const char* what, const std::string& name, size_t bytes) {
  if (g_log_writer_default_would_drop(G_LOG_LEVEL_DEBUG, "velto-bridge")) return;
  g_log("velto-bridge", G_LOG_LEVEL_DEBUG, "%s %s %zu", what, name.c_str(), bytes);
}

void answer(PageReply& reply, const std::string& name, Result<std::string> result) {
  if (!result) return reply.reject(result.error());
  log_trip("reply", name, result->size());
  reply.resolve(*result);
}

// A document call names the version the page holds ("have"); its reply
// then says only what changed since (host/document_sync.h).
Result<std::string> run_call(const TableCommands& commands, DocumentSync& sync, const nlohmann::json& call,
                             std::string_view name, const nlohmann::json& args) {
  const auto have = call.find("have");
  const bool names_version = have != call.end() && have->is_string();
  const PageDocument page{sync, names_version ? std::string_view(have->get_ref<const std::string&>()) : ""};
  Result<std::string> result = commands(name, args, names_version ? &page : nullptr);
  if (result) *result = ascii_json_text(std::move(*result));
  return result;
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer self) {
  static_cast<PageBridge*>(self)->handle(message, reply);
  return TRUE;
}

// One console.error call of the page, as the text of each argument. The
// reply is left to WebKit (undefined): the script does not wait for one.
gboolean on_console_error(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply*, gpointer view) {
  const char* page = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(view));
  if (!page || !is_page_uri(page)) return TRUE;
  char* text = jsc_value_to_json(message, 0);
  const nlohmann::json parts_json = nlohmann::json::parse(text ? text : "", nullptr, false);
  g_free(text);
  if (!parts_json.is_array()) return TRUE;
  std::vector<std::string> parts;
  for (const nlohmann::json& part : parts_json) parts.push_back(part.is_string() ? part.get<std::string>() : part.dump());
  if (const std::optional<std::string> line = forwarded_console_line(parts))
    std::fprintf(stderr, "%s\n", line->c_str());
  return TRUE;
}

void forward_console_errors(const BannerWindow& banner) {
  const std::string handler(kConsoleHandlerName);
  webkit_user_content_manager_register_script_message_handler_with_reply(banner.content, handler.c_str(), nullptr);
  g_signal_connect(banner.content, ("script-message-with-reply-received::" + handler).c_str(),
                   G_CALLBACK(on_console_error), banner.view);
  const std::string source(kConsoleForwardScript);
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(banner.content, script);
  webkit_user_script_unref(script);
}

}  // namespace

PageBridge::PageBridge(const BannerWindow& banner) : banner_(banner) {
  webkit_user_content_manager_register_script_message_handler_with_reply(banner_.content, "velto", nullptr);
  g_signal_connect(banner_.content, "script-message-with-reply-received::velto", G_CALLBACK(on_message), this);
  forward_console_errors(banner_);
}

void PageBridge::handle(JSCValue* message, WebKitScriptMessageReply* webkit_reply) {
  auto reply = std::make_unique<PageReply>(webkit_reply, jsc_value_get_context(message));

  // Only our own page may call: the view never leaves the page's origin (all
  // other navigations are refused), and this checks it has not.
  const char* page = webkit_web_view_get_uri(banner_.view);
  if (!page || !is_page_uri(page)) return reply->reject("refused: the caller is not the banner page");

  nlohmann::json call;
  if (jsc_value_is_string(message)) {
    char* text = jsc_value_to_string(message);
    call = parse_page_call_text(text ? text : "");
    g_free(text);
  }
  Result<PageCall> parsed = read_page_call(call);
  if (!parsed) return reply->reject(parsed.error());
  const std::string& name = parsed->name;
  const nlohmann::json& args = *parsed->args;

  if (name.starts_with(kShellServicePrefix)) return run_shell_service(banner_.window, name, args, std::move(reply));
  if (!commands_) return reply->reject("not ready: the banner is still starting");
  if (worker_ && runs_off_main_thread(name)) return run_on_worker(std::move(call), std::move(reply));
  answer(*reply, name, run_call(commands_, *sync_, call, name, args));
}

void PageBridge::run_on_worker(nlohmann::json call, std::unique_ptr<PageReply> reply) {
  // std::function wants a copyable job; the call and the reply are only ever
  // used by one thread at a time.
  struct Job {
    nlohmann::json call;
    std::unique_ptr<PageReply> reply;  // touched on the main thread only
    std::string name;
    Result<std::string> result = fail("");
  };
  auto job = std::make_shared<Job>(Job{std::move(call), std::move(reply), {}});
  worker_->post([job, commands = commands_, sync = sync_] {
    Result<PageCall> parsed = read_page_call(job->call);  // read before: cannot fail now
    job->name = parsed->name;
    job->result = run_call(commands, *sync, job->call, parsed->name, *parsed->args);
    job->call = nullptr;  // a large call is freed here, off the main thread
    // The answer goes back to the main thread, where the web view lives.
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* done = static_cast<std::shared_ptr<Job>*>(data);
          const size_t bytes = (*done)->result ? (*done)->result->size() : 0;
          answer(*(*done)->reply, (*done)->name, std::move((*done)->result));
          (*done)->reply.reset();
          (*done)->result = fail("");
          // A whole large document went through the worker's heap arena and
          // this one; glibc keeps freed pages of a thread's arena mapped.
          if (bytes > kLargeReply) malloc_trim(0);
          return G_SOURCE_REMOVE;
        },
        new std::shared_ptr<Job>(job), [](gpointer data) { delete static_cast<std::shared_ptr<Job>*>(data); });
  });
}

EventSink page_event_sink(WebKitWebView* view) {
  return [view](const char* event) {
    struct Delivery {
      GWeakRef view;  // the window may be gone by the time the main loop runs this
      std::string script;
    };
    log_trip("event", event, 0);
    auto* delivery = new Delivery{{}, page_event_script(event)};
    g_weak_ref_init(&delivery->view, view);
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* d = static_cast<Delivery*>(data);
          if (gpointer target = g_weak_ref_get(&d->view)) {
            webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(target), d->script.c_str(), -1, nullptr, nullptr,
                                                nullptr, nullptr, nullptr);
            g_object_unref(target);
          }
          return G_SOURCE_REMOVE;
        },
        delivery,
        [](gpointer data) {
          auto* d = static_cast<Delivery*>(data);
          g_weak_ref_clear(&d->view);
          delete d;
        });
  };
}

}  // namespace velto
