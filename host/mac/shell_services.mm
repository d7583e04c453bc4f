#include "host/mac/shell_services.h"

#include <string>
#include <type_traits>

#include "host/mac/displays.h"
#include "host/mac/mac_shell.h"
#include "host/mac/updater_service.h"
#include "host/shell_service.h"

namespace velto {
namespace {

namespace r = shell_request;

NSString* ns_string(const std::string& text) {
  return [[NSString alloc] initWithBytes:text.data() length:text.size() encoding:NSUTF8StringEncoding] ?: @"";
}

// ---- file dialogs -----------------------------------------------------------

// One dialog at a time: a second request while one is open is refused
// rather than stacking panels over the banner.
bool g_dialog_open = false;

void answer_dialog(const std::shared_ptr<PageReply>& reply, NSModalResponse response, NSURL* url) {
  g_dialog_open = false;
  if (response != NSModalResponseOK) return reply->resolve(kNullReply);
  if (!url.isFileURL) return reply->reject("dialog: the chosen file is not a local file");
  const char* path = url.path.fileSystemRepresentation;
  Result<std::string> json = chosen_path_reply(path ? path : "");
  if (!json) return reply->reject(json.error());
  reply->resolve(*json);
}

void run_file_dialog(const r::FileDialog& request, std::unique_ptr<PageReply> owned) {
  if (g_dialog_open) return owned->reject(kDialogBusy);
  std::shared_ptr<PageReply> reply(std::move(owned));
  NSMutableArray<NSString*>* types = [NSMutableArray array];
  for (const std::string& extension : allowed_extensions(request.filters)) [types addObject:ns_string(extension)];

  NSSavePanel* dialog;
  if (request.save) {
    NSSavePanel* save = [NSSavePanel savePanel];
    save.title = @"Create Task File";
    save.prompt = @"Create";
    if (!request.default_name.empty()) save.nameFieldStringValue = ns_string(request.default_name);
    dialog = save;
  } else {
    NSOpenPanel* open = [NSOpenPanel openPanel];
    open.title = @"Open Task File";
    open.prompt = @"Open";
    open.canChooseFiles = YES;
    open.canChooseDirectories = NO;
    open.allowsMultipleSelection = NO;
    dialog = open;
  }
  if (types.count > 0) dialog.allowedFileTypes = types;
  // The banner's application is an agent with no window of its own in front;
  // the dialog comes forward with it.
  [NSApp activateIgnoringOtherApps:YES];
  g_dialog_open = true;
  __weak NSSavePanel* weak_dialog = dialog;
  [dialog beginWithCompletionHandler:^(NSModalResponse response) {
    answer_dialog(reply, response, weak_dialog.URL);
  }];
}

void write_clipboard(const std::string& text) {
  NSPasteboard* board = NSPasteboard.generalPasteboard;
  [board clearContents];
  [board setString:ns_string(text) forType:NSPasteboardTypeString];
}

}  // namespace

void run_shell_service(NSPanel* panel, std::string_view name, const nlohmann::json& args,
                       std::unique_ptr<PageReply> reply) {
  Result<ShellRequest> request = read_shell_request(name, args);
  if (!request) return reply->reject(request.error());
  std::visit(
      [&](auto&& req) {
        using T = std::decay_t<decltype(req)>;
        if constexpr (std::is_same_v<T, r::SetSize>) {
          // The top-left corner stays put: AppKit's origin is the bottom-left one.
          PhysicalRect frame = window_physical_frame(panel);
          frame.width = req.width, frame.height = req.height;
          set_window_physical_frame(panel, frame);
          reply->resolve(kNullReply);
        } else if constexpr (std::is_same_v<T, r::SetPosition>) {
          PhysicalRect frame = window_physical_frame(panel);
          frame.x = req.x, frame.y = req.y;
          set_window_physical_frame(panel, frame);
          reply->resolve(kNullReply);
        } else if constexpr (std::is_same_v<T, r::SetInputRegion>) {
          // A borderless window that is not opaque lets the window server pass
          // clicks on its fully transparent pixels to the window below, so the
          // see-through part already takes no clicks here.
          reply->resolve(kNullReply);
        } else if constexpr (std::is_same_v<T, r::OuterSize>) {
          const PhysicalRect frame = window_physical_frame(panel);
          reply->resolve(size_reply(frame.width, frame.height));
        } else if constexpr (std::is_same_v<T, r::OuterPosition>) {
          const PhysicalRect frame = window_physical_frame(panel);
          reply->resolve(position_reply(frame.x, frame.y));
        } else if constexpr (std::is_same_v<T, r::ScaleFactor>) {
          reply->resolve(scale_reply(window_scale(panel)));
        } else if constexpr (std::is_same_v<T, r::Show>) {
          [panel orderFrontRegardless];
          reply->resolve(kNullReply);
        } else if constexpr (std::is_same_v<T, r::Hide>) {
          [panel orderOut:nil];
          reply->resolve(kNullReply);
        } else if constexpr (std::is_same_v<T, r::Focus>) {
          show_and_focus(panel);
          reply->resolve(kNullReply);
        } else if constexpr (std::is_same_v<T, r::Close>) {
          // Answer first: closing ends the process, and the page's promise should settle.
          reply->resolve(kNullReply);
          [panel close];
        } else if constexpr (std::is_same_v<T, r::ListMonitors>) {
          auto monitors = list_monitors();
          if (!monitors) return reply->reject(monitors.error());
          reply->resolve(monitors_reply(*monitors));
        } else if constexpr (std::is_same_v<T, r::CurrentMonitor>) {
          reply->resolve(monitor_reply(current_monitor(panel)));
        } else if constexpr (std::is_same_v<T, r::FileDialog>) {
          run_file_dialog(req, std::move(reply));
        } else if constexpr (std::is_same_v<T, r::WriteClipboard>) {
          write_clipboard(req.text);
          reply->resolve(kNullReply);
        } else if constexpr (std::is_same_v<T, r::ShortcutProblem>) {
          reply->resolve(shortcut_problem_reply());
        } else if constexpr (std::is_same_v<T, r::Announce>) {
          // VoiceOver follows the page's live region in WKWebView.
          reply->resolve("false");
        } else if constexpr (std::is_same_v<T, r::CheckForUpdate>) {
          run_updater_service(false, std::move(reply));
        } else {
          static_assert(std::is_same_v<T, r::InstallUpdate>);
          run_updater_service(true, std::move(reply));
        }
      },
      *request);
}

}  // namespace velto
