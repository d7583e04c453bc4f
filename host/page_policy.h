// Where the page lives and what it may do: its origin on our own URI scheme,
// the content security policy it runs under, and which navigations the web
// view lets through. Pure functions, so the rules are tested without a window.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace velto {

inline constexpr std::string_view kPageScheme = "velto";
inline constexpr std::string_view kPageOrigin = "velto://localhost";
inline constexpr std::string_view kStartPageUri = "velto://localhost/index.html";

// Only the page's own files: no inline script or style, no plug-ins, no
// frames of anyone else's, no form posts anywhere.
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; object-src 'none'; base-uri 'none'; form-action 'none'; "
    "frame-ancestors 'none'";

// True for a URI of the page's own origin ("velto://localhost/...").
bool is_page_uri(std::string_view uri);

enum class NavigationKind { kNavigation, kNewWindow };

// The web view never leaves the page: navigations go through only within its
// own origin, and no new window is ever opened (links in tasks are handed to
// the desktop by the page itself).
bool allow_navigation(NavigationKind kind, std::string_view uri);

// One call of the page, {cmd, args}, as the bridge receives it.
struct PageCall {
  std::string name;
  const nlohmann::json* args;  // points into the call (null json when absent); never copied
};

// Splits a call without copying its arguments: a copy is recursive, and
// arguments nested 100,000 levels deep would overflow the stack. Fails with
// "bad call: expected {cmd, args}".
Result<PageCall> read_page_call(const nlohmann::json& call);

}  // namespace velto
