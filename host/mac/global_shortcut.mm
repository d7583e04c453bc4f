#include "host/mac/global_shortcut.h"

#include "host/carbon_hot_key.h"
#include "host/shortcuts.h"

namespace velto {
namespace {

// The numbers of carbon_hot_key.h are Apple's names; the compile check's
// check mode compares these names with the SDK's own.
static_assert(kCarbonCmdKey == cmdKey && kCarbonShiftKey == shiftKey && kCarbonOptionKey == optionKey &&
              kCarbonControlKey == controlKey);

constexpr OSType kSignature = 'VELT';
constexpr UInt32 kNextTaskId = 1;

OSStatus on_hot_key(EventHandlerCallRef, EventRef event, void* self) {
  EventHotKeyID id{};
  if (GetEventParameter(event, kEventParamDirectObject, typeEventHotKeyID, nullptr, sizeof id, nullptr, &id) != noErr)
    return noErr;
  // Releases are not asked for (only kEventHotKeyPressed is installed).
  if (id.signature == kSignature && id.id == kNextTaskId && GetEventKind(event) == kEventHotKeyPressed)
    static_cast<GlobalShortcut*>(self)->on_press();
  return noErr;
}

std::string carbon_error(const char* what, OSStatus status) {
  if (status == eventHotKeyExistsErr) return std::string(what) + ": the shortcut is taken by another program";
  return std::string(what) + ": the system refused it (error " + std::to_string(status) + ")";
}

}  // namespace

GlobalShortcut::GlobalShortcut(EventSink emit) : emit_(std::move(emit)) {
  const EventTypeSpec pressed{kEventClassKeyboard, kEventHotKeyPressed};
  InstallEventHandler(GetApplicationEventTarget(), on_hot_key, 1, &pressed, this, &handler_);
}

GlobalShortcut::~GlobalShortcut() {
  (void)unregister_all();
  if (handler_) RemoveEventHandler(handler_);
}

Result<bool> GlobalShortcut::register_next_task(const std::string& accelerator) {
  Result<bool> registered = try_register(accelerator);
  // The settings show the outcome beside the shortcut; a change tells them.
  if (record_next_task_shortcut_outcome(registered ? Status{} : fail(registered.error())) && emit_)
    emit_("shortcut-status");
  return registered;
}

Result<bool> GlobalShortcut::try_register(const std::string& accelerator) {
  const std::optional<CarbonHotKey> key = to_carbon_hot_key(accelerator);
  if (!key) return false;
  if (!handler_) return fail("shortcut: no event handler for hot keys");
  if (Status dropped = unregister_all(); !dropped) return fail(dropped.error());
  const EventHotKeyID id{kSignature, kNextTaskId};
  EventHotKeyRef ref = nullptr;
  const OSStatus status =
      RegisterEventHotKey(key->key_code, key->modifiers, id, GetApplicationEventTarget(), 0, &ref);
  if (status != noErr) return fail(carbon_error("shortcut", status));
  hot_key_ = ref;
  return true;
}

Status GlobalShortcut::unregister_all() {
  if (!hot_key_) return {};
  const OSStatus status = UnregisterEventHotKey(hot_key_);
  hot_key_ = nullptr;
  if (status != noErr) return fail(carbon_error("shortcut", status));
  return {};
}

void GlobalShortcut::on_press() {
  if (emit_) emit_("shortcut-next-task");
}

}  // namespace velto
