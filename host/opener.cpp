#include "host/opener.h"

#include <glib.h>

namespace velto {

// GLib runs the opener through an intermediate child, so it is detached from
// us (re-parented, never our zombie) and an exec failure still comes back as
// an error. No shell is involved: the target is one argv entry.
Status open_natively(const std::string& target) {
#ifdef __APPLE__
  const char* argv[] = {"open", "--", target.c_str(), nullptr};
#else
  // xdg-open takes no "--" and refuses anything that starts with "-"; such a
  // text can only be a relative path, so name it as one.
  const std::string arg = target.starts_with('-') ? "./" + target : target;
  const char* argv[] = {"xdg-open", arg.c_str(), nullptr};
#endif
  GError* error = nullptr;
  if (!g_spawn_async(nullptr, const_cast<char**>(argv), nullptr,
                     static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDIN_FROM_DEV_NULL),
                     nullptr, nullptr, nullptr, &error)) {
    std::string text = error->message;
    g_error_free(error);
    return fail(text);
  }
  return {};
}

}  // namespace velto
