#include "host/gtk/global_shortcut.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <keybinder.h>
#undef Status  // Xlib's macro; ours is velto::Status

#include "host/accelerator.h"
#include "host/gtk/backend_choice.h"
#include "host/shortcuts.h"

namespace velto {
namespace {

// Auto-repeat: GDK asks X for detectable auto-repeat, so a held key arrives
// as a run of presses with one release at the end. Our root-window filter runs
// before keybinder's (it is added first) and marks the repeats, so a held
// shortcut sends one event, as one deliberate press should.
unsigned g_held_keycode = 0;
bool g_press_is_repeat = false;

GdkFilterReturn watch_grabbed_keys(GdkXEvent* native, GdkEvent*, gpointer) {
  const auto* event = static_cast<XEvent*>(native);
  if (event->type == KeyPress) {
    g_press_is_repeat = event->xkey.keycode == g_held_keycode;
    g_held_keycode = event->xkey.keycode;
  } else if (event->type == KeyRelease && event->xkey.keycode == g_held_keycode) {
    g_held_keycode = 0;
  }
  return GDK_FILTER_CONTINUE;
}

void on_grabbed_key(const char*, void* self) { static_cast<GlobalShortcut*>(self)->on_press(); }

bool on_x11() { return GDK_IS_X11_DISPLAY(gdk_display_get_default()); }

// The key grab matches a key and modifiers as pressed. A character that the
// keyboard types with Shift ("!" is Shift+1 on a US layout) is therefore
// grabbed as its key plus Shift, which is what the user presses.
std::string as_pressed(const std::string& accelerator) {
  guint keyval = 0;
  GdkModifierType modifiers{};
  gtk_accelerator_parse(accelerator.c_str(), &keyval, &modifiers);
  GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  if (keyval == 0 || !gdk_keymap_get_entries_for_keyval(keymap, keyval, &keys, &count)) return accelerator;
  std::string result = accelerator;
  bool on_base_level = false;
  for (gint i = 0; i < count; ++i) on_base_level |= keys[i].level == 0;
  for (gint i = 0; i < count && !on_base_level; ++i) {
    if (keys[i].level != 1) continue;
    const GdkKeymapKey base{keys[i].keycode, keys[i].group, 0};
    if (const guint base_keyval = gdk_keymap_lookup_key(keymap, &base)) {
      char* name = gtk_accelerator_name(base_keyval, static_cast<GdkModifierType>(modifiers | GDK_SHIFT_MASK));
      result = name;
      g_free(name);
      break;
    }
  }
  g_free(keys);
  return result;
}

// What the user reads, in the settings next to the shortcut and on stderr:
// plain words and the way that still works. The portal's own reason, a
// D-Bus error, goes to the debug log.
constexpr char kUnavailable[] = "not available on this desktop: bind `velto --next-task` in the keyboard settings";
constexpr char kNotBound[] =
    "not bound by the desktop: bind `velto --next-task` in the keyboard settings, or record it again";
constexpr char kTaken[] =
    "taken by another program: record other keys, or bind `velto --next-task` in the keyboard settings";

}  // namespace

// On a Wayland session an X11 grab fires only while an XWayland window has
// the focus, so there the portal is the one way to a global shortcut.
GlobalShortcut::GlobalShortcut(EventSink emit)
    : emit_(std::move(emit)),
      wayland_session_(wayland_session()),
      portal_([this] { if (emit_) emit_("shortcut-next-task"); },
              [this](const std::string& reason) {
                g_debug("the global shortcut: %s", reason.c_str());
                report(fail(std::string(kNotBound)));
              }) {
  if (wayland_session_ || !on_x11()) return;
  gdk_window_add_filter(gdk_get_default_root_window(), watch_grabbed_keys, nullptr);
  keybinder_init();
  // Match the key and modifiers as pressed. The "cooked" matching translates
  // the key through Shift first, so no accelerator with Shift would ever fire.
  keybinder_set_use_cooked_accelerators(FALSE);
}

GlobalShortcut::~GlobalShortcut() { (void)unregister_all(); }

void GlobalShortcut::on_press() {
  if (g_press_is_repeat) return;
  if (emit_) emit_("shortcut-next-task");
}

Result<bool> GlobalShortcut::register_next_task(const std::string& accelerator) {
  Result<bool> registered = try_register(accelerator);
  report(registered ? Status{} : fail(registered.error()));
  return registered;
}

Result<bool> GlobalShortcut::try_register(const std::string& accelerator) {
  const auto gtk_accelerator = to_gtk_accelerator(accelerator);
  if (!gtk_accelerator) return false;
  if (wayland_session_) {
    Status bound = portal_.bind(*to_portal_trigger(accelerator));
    if (bound) return true;
    g_debug("the global shortcut %s: %s", accelerator.c_str(), bound.error().c_str());
    return fail(bound.error().starts_with(kNoGlobalShortcuts) ? kUnavailable : kNotBound);
  }
  if (!on_x11()) return fail(kUnavailable);
  const std::string grab = as_pressed(*gtk_accelerator);
  if (!keybinder_bind(grab.c_str(), on_grabbed_key, this)) return fail(kTaken);
  bound_.push_back(grab);
  return true;
}

void GlobalShortcut::report(const Status& outcome) {
  if (record_next_task_shortcut_outcome(outcome) && emit_) emit_("shortcut-status");
}

Status GlobalShortcut::unregister_all() {
  portal_.close();
  for (const std::string& accelerator : bound_) keybinder_unbind_all(accelerator.c_str());
  bound_.clear();
  return {};
}

}  // namespace velto
