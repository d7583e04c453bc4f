#include "host/gtk/announcer.h"

#include <atk/atk.h>

namespace velto {
namespace {

// A plain accessible object whose state set is never empty: readers drop
// events from objects that report no state at all.
struct Announcer {
  AtkObject parent;
};
struct AnnouncerClass {
  AtkObjectClass parent_class;
};

G_DEFINE_TYPE(Announcer, announcer, ATK_TYPE_OBJECT)

AtkStateSet* announcer_ref_state_set(AtkObject*) {
  AtkStateSet* states = atk_state_set_new();
  atk_state_set_add_state(states, ATK_STATE_VISIBLE);
  atk_state_set_add_state(states, ATK_STATE_SHOWING);
  return states;
}

void announcer_class_init(AnnouncerClass* klass) {
  ATK_OBJECT_CLASS(klass)->ref_state_set = announcer_ref_state_set;
}

void announcer_init(Announcer* self) { atk_object_set_role(ATK_OBJECT(self), ATK_ROLE_INFO_BAR); }

constexpr const char* kAnnouncerKey = "velto-announcer";

AtkObject* announcer_for(GtkWindow* window) {
  auto* found = static_cast<AtkObject*>(g_object_get_data(G_OBJECT(window), kAnnouncerKey));
  if (found) return found;
  auto* created = ATK_OBJECT(g_object_new(announcer_get_type(), nullptr));
  atk_object_set_parent(created, gtk_widget_get_accessible(GTK_WIDGET(window)));
  g_object_set_data_full(G_OBJECT(window), kAnnouncerKey, created, g_object_unref);
  return created;
}

}  // namespace

void announce(GtkWindow* window, const std::string& text) {
  AtkObject* bar = announcer_for(window);
  atk_object_set_name(bar, text.c_str());
  // Hidden and shown again: a reader presents the bar each time it appears.
  atk_object_notify_state_change(bar, ATK_STATE_SHOWING, FALSE);
  atk_object_notify_state_change(bar, ATK_STATE_SHOWING, TRUE);
}

}  // namespace velto
