#include "host/opener.h"

#include <glib.h>

#include <algorithm>
#include <cctype>

namespace velto {
namespace {

namespace fs = std::filesystem;

// The scheme of an address ("https" of "https://..."), lower-cased, or
// nothing when the text is a path. A scheme is a letter and then letters,
// digits, "+", "-" or ".", up to the first ":".
std::optional<std::string> scheme_of(std::string_view text) {
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return std::nullopt;
  for (size_t i = 1; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == ':') {
      std::string scheme(text.substr(0, i));
      std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char ch) { return std::tolower(ch); });
      return scheme;
    }
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

Result<std::string> resolve_open_target(std::string_view text, const std::optional<fs::path>& base_dir,
                                        const fs::path& home) {
  if (text.empty()) return fail("open: nothing to open");
  if (const std::optional<std::string> scheme = scheme_of(text)) {
    if (*scheme == "http" || *scheme == "https" || *scheme == "mailto") return std::string(text);
    if (*scheme == "file") {
      // Only a file on this machine: file:///... or file://localhost/...
      gchar* host = nullptr;
      gchar* path = g_filename_from_uri(std::string(text).c_str(), &host, nullptr);
      const bool local = path && (!host || g_ascii_strcasecmp(host, "localhost") == 0);
      std::string resolved = local ? path : "";
      g_free(host);
      g_free(path);
      if (!local) return fail("open: not a local file: " + std::string(text));
      return resolved;
    }
    return fail("open: links with the scheme '" + *scheme + "' are not opened (only http, https, mailto and files)");
  }
  fs::path path(text);
  if (text == "~" || text.starts_with("~/")) {
    if (home.empty()) return fail("open: no home folder for " + std::string(text));
    path = home / std::string(text.substr(std::min<size_t>(2, text.size())));
  } else if (path.is_relative()) {
    if (!base_dir) return fail("open: a relative path needs the task file it comes from: " + std::string(text));
    path = *base_dir / path;
  }
  return path.lexically_normal().string();
}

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

Status cmd_open_file_natively(std::string_view text, const std::optional<std::string>& relative_to,
                              const fs::path& data_dir) {
  std::optional<fs::path> base_dir;
  if (relative_to) base_dir = relative_to->empty() ? data_dir : fs::path(*relative_to).parent_path();
  // A folder only an absolute task file can name; anything else would leave
  // the path to the opener's own working folder.
  if (base_dir && !base_dir->is_absolute()) base_dir.reset();
  const char* home = g_get_home_dir();
  Result<std::string> target = resolve_open_target(text, base_dir, home ? home : "");
  if (!target) return fail(target.error());
  return open_natively(*target);
}

}  // namespace velto
