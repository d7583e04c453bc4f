#include "host/gtk/shell_services.h"

#include <cstdint>
#include <limits>
#include <string>

#include "base/file_io.h"
#include "host/command_args.h"
#include "host/dispatch.h"
#include "host/gtk/displays.h"
#include "host/gtk/global_shortcut.h"
#include "host/gtk/gtk_shell.h"
#include "host/gtk/updater_service.h"

namespace velto {
namespace {

using Json = nlohmann::ordered_json;

std::string dump(const Json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string invalid(std::string_view key, std::string_view service, std::string_view reason) {
  return invalid_arg(key, service, reason).text;
}

// A whole number in the 32-bit range; `minimum` 1 for sizes.
Result<int32_t> int_arg(const nlohmann::json& args, std::string_view key, std::string_view service,
                        int64_t minimum = std::numeric_limits<int32_t>::min()) {
  const auto it = args.is_object() ? args.find(key) : args.end();
  if (it == args.end()) return fail(invalid(key, service, "missing required key"));
  if (!it->is_number_integer()) return fail(invalid(key, service, "expected an integer"));
  if (it->is_number_unsigned() && it->get<uint64_t>() > uint64_t{std::numeric_limits<int32_t>::max()})
    return fail(invalid(key, service, "out of range"));
  const int64_t value = it->get<int64_t>();
  if (value < minimum || value > std::numeric_limits<int32_t>::max())
    return fail(invalid(key, service, "out of range"));
  return static_cast<int32_t>(value);
}

Result<std::string> text_arg(const nlohmann::json& args, std::string_view key, std::string_view service) {
  const auto it = args.is_object() ? args.find(key) : args.end();
  if (it == args.end()) return fail(invalid(key, service, "missing required key"));
  if (!it->is_string()) return fail(invalid(key, service, "expected a string"));
  return it->get<std::string>();
}

// "rects": the parts of the window the page draws, each {x, y, width,
// height} in the page's (logical) pixels; null for the whole window.
Result<std::vector<GdkRectangle>> input_region_arg(const nlohmann::json& args, std::string_view service) {
  const auto it = args.is_object() ? args.find("rects") : args.end();
  if (it == args.end()) return fail(invalid("rects", service, "missing required key"));
  std::vector<GdkRectangle> rects;
  if (it->is_null()) return rects;
  if (!it->is_array()) return fail(invalid("rects", service, "expected an array or null"));
  for (const nlohmann::json& rect : *it) {
    auto x = int_arg(rect, "x", service), y = int_arg(rect, "y", service);
    auto width = int_arg(rect, "width", service, 0), height = int_arg(rect, "height", service, 0);
    for (const Result<int32_t>* part : {&x, &y, &width, &height})
      if (!*part) return fail(part->error());
    rects.push_back({*x, *y, *width, *height});
  }
  // An empty list would make the window take no clicks at all, the ghost bar
  // included: the page never means that.
  if (rects.empty()) return fail(invalid("rects", service, "no rectangle"));
  return rects;
}

// ---- file dialogs -----------------------------------------------------------

// "*.[mM][dD]": GTK matches patterns case-sensitively, and "NOTES.MD" is a task file too.
std::string any_case_pattern(const std::string& extension) {
  std::string pattern = "*.";
  for (char c : extension) {
    const char lower = g_ascii_tolower(c), upper = g_ascii_toupper(c);
    if (lower == upper) {
      if (c == '[' || c == ']' || c == '*' || c == '?') pattern += '[', pattern += c, pattern += ']';
      else pattern += c;
    } else {
      pattern += '[', pattern += lower, pattern += upper, pattern += ']';
    }
  }
  return pattern;
}

Status add_filters(GtkFileChooser* chooser, const nlohmann::json& args, std::string_view service) {
  const auto it = args.is_object() ? args.find("filters") : args.end();
  if (it == args.end() || it->is_null()) return {};
  if (!it->is_array()) return fail(invalid("filters", service, "expected a list"));
  for (const auto& entry : *it) {
    if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() ||
        !entry.contains("extensions") || !entry["extensions"].is_array())
      return fail(invalid("filters", service, "expected {name, extensions}"));
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, entry["name"].get<std::string>().c_str());
    for (const auto& extension : entry["extensions"]) {
      if (!extension.is_string()) {
        g_object_unref(g_object_ref_sink(filter));
        return fail(invalid("filters", service, "extensions must be strings"));
      }
      gtk_file_filter_add_pattern(filter, any_case_pattern(extension.get<std::string>()).c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
  return {};
}

struct DialogCall {
  GtkFileChooserNative* dialog;
  std::unique_ptr<PageReply> reply;
};

// One dialog at a time: a second request while one is open is refused
// rather than stacking choosers over the banner.
bool g_dialog_open = false;

void on_dialog_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<DialogCall> call(static_cast<DialogCall*>(data));
  g_dialog_open = false;
  if (response != GTK_RESPONSE_ACCEPT) {
    call->reply->resolve("null");
  } else {
    char* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    if (!path) {
      call->reply->reject("dialog: the chosen file is not a local file");
    } else if (!is_valid_utf8(path)) {
      call->reply->reject("dialog: the chosen path is not valid UTF-8");
    } else {
      call->reply->resolve(dump(Json(std::string(path))));
    }
    g_free(path);
  }
  g_object_unref(call->dialog);
}

void run_file_dialog(GtkWindow* window, std::string_view service, bool save, const nlohmann::json& args,
                     std::unique_ptr<PageReply> reply) {
  if (g_dialog_open) return reply->reject("dialog: another file dialog is open");
  std::string default_name;
  if (save && args.is_object() && args.contains("defaultName")) {
    auto name = text_arg(args, "defaultName", service);
    if (!name) return reply->reject(name.error());
    default_name = *name;
  }
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      save ? "Create Task File" : "Open Task File", window,
      save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, save ? "_Create" : "_Open", "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, FALSE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  if (save) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (!default_name.empty()) gtk_file_chooser_set_current_name(chooser, default_name.c_str());
  }
  if (Status filters = add_filters(chooser, args, service); !filters) {
    g_object_unref(dialog);
    return reply->reject(filters.error());
  }
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  g_dialog_open = true;
  auto* call = new DialogCall{dialog, std::move(reply)};
  g_signal_connect(dialog, "response", G_CALLBACK(on_dialog_response), call);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace

void run_shell_service(GtkWindow* window, std::string_view name, const nlohmann::json& args,
                       std::unique_ptr<PageReply> reply) {
  const std::string_view service = name;
  if (name == "shell:window.setSize") {
    auto width = int_arg(args, "width", service, 1);
    if (!width) return reply->reject(width.error());
    auto height = int_arg(args, "height", service, 1);
    if (!height) return reply->reject(height.error());
    set_window_size(window, *width, *height);
    return reply->resolve("null");
  }
  if (name == "shell:window.setPosition") {
    auto x = int_arg(args, "x", service);
    if (!x) return reply->reject(x.error());
    auto y = int_arg(args, "y", service);
    if (!y) return reply->reject(y.error());
    set_window_position(window, *x, *y);
    return reply->resolve("null");
  }
  if (name == "shell:window.setInputRegion") {
    auto region = input_region_arg(args, service);
    if (!region) return reply->reject(region.error());
    set_window_input_region(window, *region);
    return reply->resolve("null");
  }
  if (name == "shell:window.outerSize") {
    const PhysicalSize size = window_outer_size(window);
    return reply->resolve(dump(Json{{"width", size.width}, {"height", size.height}}));
  }
  if (name == "shell:window.outerPosition") {
    const PhysicalPoint point = window_outer_position(window);
    return reply->resolve(dump(Json{{"x", point.x}, {"y", point.y}}));
  }
  if (name == "shell:window.scaleFactor") return reply->resolve(dump(Json(window_scale(window))));
  if (name == "shell:window.show") {
    gtk_widget_show(GTK_WIDGET(window));
    return reply->resolve("null");
  }
  if (name == "shell:window.hide") {
    gtk_widget_hide(GTK_WIDGET(window));
    return reply->resolve("null");
  }
  if (name == "shell:window.focus") {
    gtk_window_present(window);
    return reply->resolve("null");
  }
  if (name == "shell:window.close") {
    // Answer first: closing ends the process, and the page's promise should settle.
    reply->resolve("null");
    gtk_window_close(window);
    return;
  }
  if (name == "shell:monitors.list") {
    auto monitors = list_monitors(window);
    if (!monitors) return reply->reject(monitors.error());
    Json list = Json::array();
    for (const MonitorInfo& m : *monitors) list.push_back(monitor_to_json(m));
    return reply->resolve(dump(list));
  }
  if (name == "shell:monitors.current") {
    const auto monitor = current_monitor(window);
    return reply->resolve(monitor ? dump(monitor_to_json(*monitor)) : "null");
  }
  if (name == "shell:dialog.open") return run_file_dialog(window, service, false, args, std::move(reply));
  if (name == "shell:dialog.save") return run_file_dialog(window, service, true, args, std::move(reply));
  if (name == "shell:clipboard.writeText") {
    auto text = text_arg(args, "text", service);
    if (!text) return reply->reject(text.error());
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    gtk_clipboard_set_text(clipboard, text->c_str(), static_cast<gint>(text->size()));
    // Let a clipboard manager keep the text after the banner quits.
    gtk_clipboard_set_can_store(clipboard, nullptr, 0);
    return reply->resolve("null");
  }
  if (name == "shell:shortcut.problem") {
    const std::string& problem = next_task_shortcut_problem();
    return reply->resolve(problem.empty() ? "null" : dump(Json(problem)));
  }
  if (is_updater_service(name)) return run_updater_service(name, std::move(reply));
  reply->reject("command " + std::string(name) + " not found");
}

}  // namespace velto
