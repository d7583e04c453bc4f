/*
 * Reads a named page request with its JSON arguments into a typed variant, then carries it out in
 * the branch for that type. The PageReply moves along by unique_ptr: simple requests settle it
 * before returning, while file dialogs and updater requests hand it on to be settled later. An
 * open chooser keeps its reply in a heap DialogCall that rides in the signal's data pointer. The
 * opener and the response handler share g_dialog_open, a plain bool, so both must run on the GTK
 * main thread.
 */
#include "host/gtk/shell_services.h"

#include <string>
#include <type_traits>

#include "host/gtk/announcer.h"
#include "host/gtk/displays.h"
#include "host/gtk/gtk_shell.h"
#include "host/gtk/updater_service.h"

namespace velto {
namespace {

namespace r = shell_request;

// ---- file dialogs -----------------------------------------------------------

void add_filters(GtkFileChooser* chooser, const std::vector<DialogFilter>& filters) {
  for (const DialogFilter& entry : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, entry.name.c_str());
    // Patterns in one filter are alternatives, so a file matching any of them is listed. An entry
    // without extensions accepts no file, because a new GtkFileFilter starts with no rules.
    for (const std::string& extension : entry.extensions)
      gtk_file_filter_add_pattern(filter, any_case_glob(extension).c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
}

// State of one open chooser. run_file_dialog allocates it and on_dialog_response deletes it;
// `dialog` is a raw pointer, so its GObject reference has to be dropped by hand.
struct DialogCall {
  GtkFileChooserNative* dialog;
  std::unique_ptr<PageReply> reply;
};

// One dialog at a time: a second request while one is open is refused
// rather than stacking choosers over the banner.
bool g_dialog_open = false;

void on_dialog_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<DialogCall> call(static_cast<DialogCall*>(data));
  // Cleared before the reply is settled, so a request made in reaction to the answer finds the
  // slot free.
  g_dialog_open = false;
  if (response != GTK_RESPONSE_ACCEPT) {
    call->reply->resolve(kNullReply);
  } else {
    char* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    if (!path) {
      call->reply->reject("dialog: the chosen file is not a local file");
    } else if (Result<std::string> reply = chosen_path_reply(path); !reply) {
      call->reply->reject(reply.error());
    } else {
      call->reply->resolve(*reply);
    }
    // The filename is an allocated string or null; g_free accepts null, so one call serves each
    // branch.
    g_free(path);
  }
  g_object_unref(call->dialog);
}

void run_file_dialog(GtkWindow* window, const r::FileDialog& request, std::unique_ptr<PageReply> reply) {
  if (g_dialog_open) return reply->reject(kDialogBusy);
  const bool save = request.save;
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      save ? "Create Task File" : "Open Task File", window,
      save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, save ? "_Create" : "_Open", "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, FALSE);
  // Limits the choice to files that have a local path; the response handler still checks for null.
  gtk_file_chooser_set_local_only(chooser, TRUE);
  if (save) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (!request.default_name.empty()) gtk_file_chooser_set_current_name(chooser, request.default_name.c_str());
  }
  add_filters(chooser, request.filters);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  g_dialog_open = true;
  // Ownership of the reply passes to the signal handler; from here on this function must not
  // answer.
  auto* call = new DialogCall{dialog, std::move(reply)};
  g_signal_connect(dialog, "response", G_CALLBACK(on_dialog_response), call);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace

void run_shell_service(GtkWindow* window, std::string_view name, const nlohmann::json& args,
                       std::unique_ptr<PageReply> reply) {
  Result<ShellRequest> request = read_shell_request(name, args);
  if (!request) return reply->reject(request.error());
  std::visit(
      [&](auto&& req) {
        using T = std::decay_t<decltype(req)>;
        // `if constexpr` drops the branches for other types, which would not compile because `req`
        // lacks their members.
        if constexpr (std::is_same_v<T, r::SetSize>) {
          set_window_size(window, req.width, req.height);
          reply->resolve(kNullReply);
        } else if constexpr (std::is_same_v<T, r::SetPosition>) {
          set_window_position(window, req.x, req.y);
          reply->resolve(kNullReply);
        } else if constexpr (std::is_same_v<T, r::SetInputRegion>) {
          std::vector<GdkRectangle> rects;
          for (const r::InputRect& rect : req.rects) rects.push_back({rect.x, rect.y, rect.width, rect.height});
          set_window_input_region(window, rects);
          reply->resolve(kNullReply);
        } else if constexpr (std::is_same_v<T, r::OuterSize>) {
          const PhysicalSize size = window_outer_size(window);
          reply->resolve(size_reply(size.width, size.height));
        } else if constexpr (std::is_same_v<T, r::OuterPosition>) {
          const PhysicalPoint point = window_outer_position(window);
          reply->resolve(position_reply(point.x, point.y));
        } else if constexpr (std::is_same_v<T, r::ScaleFactor>) {
          reply->resolve(scale_reply(window_scale(window)));
        } else if constexpr (std::is_same_v<T, r::Show>) {
          gtk_widget_show(GTK_WIDGET(window));
          reply->resolve(kNullReply);
        } else if constexpr (std::is_same_v<T, r::Hide>) {
          gtk_widget_hide(GTK_WIDGET(window));
          reply->resolve(kNullReply);
        } else if constexpr (std::is_same_v<T, r::Focus>) {
          // Also shows the window if it is hidden.
          gtk_window_present(window);
          reply->resolve(kNullReply);
        } else if constexpr (std::is_same_v<T, r::Close>) {
          // Answer first: closing ends the process, and the page's promise should settle.
          reply->resolve(kNullReply);
          gtk_window_close(window);
        } else if constexpr (std::is_same_v<T, r::ListMonitors>) {
          auto monitors = list_monitors(window);
          if (!monitors) return reply->reject(monitors.error());
          reply->resolve(monitors_reply(*monitors));
        } else if constexpr (std::is_same_v<T, r::CurrentMonitor>) {
          reply->resolve(monitor_reply(current_monitor(window)));
        } else if constexpr (std::is_same_v<T, r::FileDialog>) {
          run_file_dialog(window, req, std::move(reply));
        } else if constexpr (std::is_same_v<T, r::WriteClipboard>) {
          GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
          // The length is in bytes, not characters: "é" in UTF-8 passes 2. GTK copies the text, so
          // the clipboard does not depend on `req` staying alive.
          gtk_clipboard_set_text(clipboard, req.text.c_str(), static_cast<gint>(req.text.size()));
          // Let a clipboard manager keep the text after the banner quits.
          gtk_clipboard_set_can_store(clipboard, nullptr, 0);
          reply->resolve(kNullReply);
        } else if constexpr (std::is_same_v<T, r::ShortcutProblem>) {
          reply->resolve(shortcut_problem_reply());
        } else if constexpr (std::is_same_v<T, r::Announce>) {
          announce(window, req.text);
          reply->resolve("true");
        } else {
          // A request type added to the variant without a branch above stops the build here
          // instead of reaching the updater.
          static_assert(std::is_same_v<T, r::CheckForUpdate> || std::is_same_v<T, r::InstallUpdate>);
          // The updater picks check or install from `name`, not from the request type.
          run_updater_service(name, std::move(reply));
        }
      },
      *request);
}

}  // namespace velto
