/*
 * Decides by plain, case-sensitive text comparison which URIs are the page's, and picks a call
 * apart without touching its arguments.
 */
#include "host/page_policy.h"

namespace velto {

bool is_page_uri(std::string_view uri) {
  if (!uri.starts_with(kPageOrigin)) return false;
  const std::string_view rest = uri.substr(kPageOrigin.size());
  // The origin must end here: "velto://localhost.evil/" or "velto://localhost:8080/" is not ours.
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

bool allow_navigation(NavigationKind kind, std::string_view uri) {
  return kind == NavigationKind::kNavigation && is_page_uri(uri);
}

Result<PageCall> read_page_call(const nlohmann::json& call) {
  // Static, so the pointer returned for absent arguments stays valid after this function returns.
  static const nlohmann::json kNoArgs;
  if (!call.is_object()) return fail("bad call: expected {cmd, args}");
  const auto cmd = call.find("cmd");
  if (cmd == call.end() || !cmd->is_string()) return fail("bad call: expected {cmd, args}");
  const auto args = call.find("args");
  // Otherwise `args` points into `call`, which must outlive the PageCall.
  return PageCall{cmd->get<std::string>(), args == call.end() ? &kNoArgs : &*args};
}

}  // namespace velto
