#include "host/mac/app.h"

#include <cstdio>
#include <string>

#include "host/app_assembly.h"
#include "host/dispatch.h"
#include "host/mac/app_instance.h"
#include "host/mac/banner_window.h"
#include "host/mac/mac_shell.h"
#include "host/mac/page_bridge.h"
#include "host/mac/sdk.h"
#include "host/mac/system_theme.h"
#include "host/mac/transparent_window.h"
#include "host/setup.h"
#include "host/shortcuts.h"

namespace velto {
namespace {

NSMenuItem* item(NSString* title, SEL action, NSString* key, NSEventModifierFlags modifiers = NSEventModifierFlagCommand) {
  NSMenuItem* entry = [[NSMenuItem alloc] initWithTitle:title action:action keyEquivalent:key];
  entry.keyEquivalentModifierMask = modifiers;
  return entry;
}

// The standard application menu. The banner is an agent (no menu bar shows),
// but AppKit still routes key equivalents through the main menu while the
// banner has the keyboard: without these, Cmd+C, Cmd+V and Cmd+Z do nothing
// in the page's text fields, and Cmd+Q does not quit.
NSMenu* application_menu() {
  NSMenu* bar = [[NSMenu alloc] initWithTitle:@""];
  NSMenu* app = [[NSMenu alloc] initWithTitle:@"Velto"];
  [app addItem:item(@"Quit Velto", @selector(terminate:), @"q")];
  NSMenuItem* app_entry = [[NSMenuItem alloc] initWithTitle:@"Velto" action:nullptr keyEquivalent:@""];
  app_entry.submenu = app;
  [bar addItem:app_entry];

  NSMenu* edit = [[NSMenu alloc] initWithTitle:@"Edit"];
  [edit addItem:item(@"Undo", NSSelectorFromString(@"undo:"), @"z")];
  [edit addItem:item(@"Redo", NSSelectorFromString(@"redo:"), @"z",
                     NSEventModifierFlagCommand | NSEventModifierFlagShift)];
  [edit addItem:[NSMenuItem separatorItem]];
  [edit addItem:item(@"Cut", @selector(cut:), @"x")];
  [edit addItem:item(@"Copy", @selector(copy:), @"c")];
  [edit addItem:item(@"Paste", @selector(paste:), @"v")];
  [edit addItem:item(@"Select All", @selector(selectAll:), @"a")];
  NSMenuItem* edit_entry = [[NSMenuItem alloc] initWithTitle:@"Edit" action:nullptr keyEquivalent:@""];
  edit_entry.submenu = edit;
  [bar addItem:edit_entry];
  return bar;
}

}  // namespace

int run_application(const std::optional<std::string>& file) {
  @autoreleasepool {
    NSApplication* application = NSApplication.sharedApplication;
    // No Dock icon and no menu bar of its own (Info.plist says so too, for
    // a start from Finder; this covers a start of the bare executable).
    [application setActivationPolicy:NSApplicationActivationPolicyAccessory];
    application.mainMenu = application_menu();

    const AppConfig config = assemble_on_config_thread(embedded_page_files());
    if (!claim_banner_instance()) {
      if (file) {
        std::fprintf(stderr, "velto: Velto is already running; it opens %s\n", file->c_str());
        return send_banner_file(*file);
      }
      std::fprintf(stderr, "velto: Velto is already running\n");
      return 0;
    }

    // The window, with the page starting to load while the set-up step runs.
    const BannerWindow banner = create_banner_window(config.window, config.page_files);
    VeltoPageBridge* bridge = [[VeltoPageBridge alloc] initWithBanner:banner];
    const EventSink emit = page_event_sink(banner.view);
    MacShell shell(banner.panel, emit);
    follow_system_appearance(banner.panel);

    // The set-up step, before any command is served.
    configure_transparent_window(banner.panel);
    Result<HostSetup> setup = run_setup_step();
    if (!setup) fatal(setup.error(), 1);
    // One handed over later is taken the same way, and then the page is told.
    if (file) take_task_file(*setup->state, *file);
    serve_banner_actions(banner.panel, emit, [&state = *setup->state, emit](const std::string& path) {
      if (take_task_file(state, path)) emit("open-file");
    });
    CommandContext context{*setup->state, &shell, emit, setup->resource_dir};
    [bridge serveCommands:[&context](std::string_view name, const nlohmann::json& args, const PageDocument* page) {
      return dispatch_command(context, name, args, page);
    }];
    register_startup_shortcut(shell, setup->shortcut_next_task);

    // The page fits the panel to its display and then shows it.
    [application run];
  }
  return 0;
}

}  // namespace velto
