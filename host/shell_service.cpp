/*
 * Turns a service name and its JSON arguments into one typed request, and turns a backend's
 * results into the JSON text of a reply. read_shell_request() picks the request by name, and the
 * small readers above it check that an argument is present, of the right type and in range. The
 * first bad argument ends the call with an error naming the key and the service. Nothing is
 * carried out here, so a refused call has not touched the window. Replies use ordered_json, which
 * keeps keys in the order they are written here.
 */
#include "host/shell_service.h"

#include <limits>

#include "base/file_io.h"
#include "host/command_args.h"
#include "host/dispatch.h"
#include "host/shortcuts.h"

namespace velto {
namespace {

using Json = nlohmann::ordered_json;

// Compact text on one line. The replace handler puts U+FFFD where a string is not valid UTF-8; the
// default handler would throw instead, for example on an odd display name.
std::string dump(const Json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string invalid(std::string_view key, std::string_view service, std::string_view reason) {
  return invalid_arg(key, service, reason).text;
}

// A whole number in the 32-bit range; `minimum` 1 for sizes.
Result<int32_t> int_arg(const nlohmann::json& args, std::string_view key, std::string_view service,
                        int64_t minimum = std::numeric_limits<int32_t>::min()) {
  // Arguments that are no object, such as null, end up at end() as well and are reported as a
  // missing key.
  const auto it = args.is_object() ? args.find(key) : args.end();
  if (it == args.end()) return fail(invalid(key, service, "missing required key"));
  // A number held as floating point is refused even when it is whole, so 2.0 fails like 2.5.
  if (!it->is_number_integer()) return fail(invalid(key, service, "expected an integer"));
  // This has to come before the signed read: 18446744073709551615 read as int64_t would become -1
  // and pass as a position.
  if (it->is_number_unsigned() && it->get<uint64_t>() > uint64_t{std::numeric_limits<int32_t>::max()})
    return fail(invalid(key, service, "out of range"));
  const int64_t value = it->get<int64_t>();
  // `minimum` is never below the 32-bit minimum in this file's calls, so the cast after this check
  // loses nothing.
  if (value < minimum || value > std::numeric_limits<int32_t>::max())
    return fail(invalid(key, service, "out of range"));
  return static_cast<int32_t>(value);
}

Result<std::string> text_arg(const nlohmann::json& args, std::string_view key, std::string_view service) {
  const auto it = args.is_object() ? args.find(key) : args.end();
  if (it == args.end()) return fail(invalid(key, service, "missing required key"));
  // Null is not a string and fails here; an empty string is accepted.
  if (!it->is_string()) return fail(invalid(key, service, "expected a string"));
  return it->get<std::string>();
}

Result<ShellRequest> file_dialog(std::string_view service, bool save, const nlohmann::json& args) {
  shell_request::FileDialog dialog{save, {}, {}};
  // An absent name leaves default_name empty, but one that is present must be a string, so null
  // fails. For an open dialog the key is not looked at.
  if (save && args.is_object() && args.contains("defaultName")) {
    auto name = text_arg(args, "defaultName", service);
    if (!name) return fail(name.error());
    dialog.default_name = std::move(*name);
  }
  auto filters = read_dialog_filters(args, service);
  if (!filters) return fail(filters.error());
  dialog.filters = std::move(*filters);
  return ShellRequest{std::move(dialog)};
}

// "rects": a list of {x, y, width, height}, or null for the whole window.
Result<ShellRequest> input_region(std::string_view service, const nlohmann::json& args) {
  const auto it = args.is_object() ? args.find("rects") : args.end();
  if (it == args.end()) return fail(invalid("rects", service, "missing required key"));
  shell_request::SetInputRegion region;
  // Null leaves `rects` empty, which is how the request says the whole window.
  if (it->is_null()) return ShellRequest{std::move(region)};
  if (!it->is_array()) return fail(invalid("rects", service, "expected an array or null"));
  for (const nlohmann::json& rect : *it) {
    auto x = int_arg(rect, "x", service), y = int_arg(rect, "y", service);
    // Sizes may be 0 here, unlike in setSize, while x and y may be negative.
    auto width = int_arg(rect, "width", service, 0), height = int_arg(rect, "height", service, 0);
    // All four are read first, then the first failure in the order x, y, width, height is
    // returned. The values may be dereferenced only after this loop. A list entry that is no
    // object fails as a missing x.
    for (const Result<int32_t>* part : {&x, &y, &width, &height})
      if (!*part) return fail(part->error());
    region.rects.push_back({*x, *y, *width, *height});
  }
  // An empty list would make the window take no clicks at all, the ghost bar
  // included: the page never means that.
  if (region.rects.empty()) return fail(invalid("rects", service, "no rectangle"));
  return ShellRequest{std::move(region)};
}

}  // namespace

// Names must match exactly, including case. Services without arguments ignore `args`, and unknown
// extra keys are ignored by the others. A new service needs a struct, a place in the ShellRequest
// variant and a branch here.
Result<ShellRequest> read_shell_request(std::string_view name, const nlohmann::json& args) {
  namespace r = shell_request;
  const std::string_view service = name;
  if (name == "shell:window.setSize") {
    auto width = int_arg(args, "width", service, 1);
    // Width is checked before height is read, so when both are bad the error names the width.
    if (!width) return fail(width.error());
    auto height = int_arg(args, "height", service, 1);
    if (!height) return fail(height.error());
    return ShellRequest{r::SetSize{*width, *height}};
  }
  if (name == "shell:window.setPosition") {
    auto x = int_arg(args, "x", service);
    if (!x) return fail(x.error());
    auto y = int_arg(args, "y", service);
    if (!y) return fail(y.error());
    return ShellRequest{r::SetPosition{*x, *y}};
  }
  if (name == "shell:window.setInputRegion") return input_region(service, args);
  if (name == "shell:window.outerSize") return ShellRequest{r::OuterSize{}};
  if (name == "shell:window.outerPosition") return ShellRequest{r::OuterPosition{}};
  if (name == "shell:window.scaleFactor") return ShellRequest{r::ScaleFactor{}};
  if (name == "shell:window.show") return ShellRequest{r::Show{}};
  if (name == "shell:window.hide") return ShellRequest{r::Hide{}};
  if (name == "shell:window.focus") return ShellRequest{r::Focus{}};
  if (name == "shell:window.close") return ShellRequest{r::Close{}};
  if (name == "shell:monitors.list") return ShellRequest{r::ListMonitors{}};
  if (name == "shell:monitors.current") return ShellRequest{r::CurrentMonitor{}};
  if (name == "shell:dialog.open") return file_dialog(service, false, args);
  if (name == "shell:dialog.save") return file_dialog(service, true, args);
  if (name == "shell:clipboard.writeText") {
    auto text = text_arg(args, "text", service);
    if (!text) return fail(text.error());
    return ShellRequest{r::WriteClipboard{std::move(*text)}};
  }
  if (name == "shell:shortcut.problem") return ShellRequest{r::ShortcutProblem{}};
  if (name == "shell:a11y.announce") {
    auto text = text_arg(args, "text", service);
    if (!text) return fail(text.error());
    return ShellRequest{r::Announce{std::move(*text)}};
  }
  if (name == "shell:updater.check") return ShellRequest{r::CheckForUpdate{}};
  if (name == "shell:updater.downloadAndInstall") return ShellRequest{r::InstallUpdate{}};
  // Reached only when no branch above took the name.
  return fail("command " + std::string(name) + " not found");
}

std::string size_reply(int32_t width, int32_t height) { return dump(Json{{"width", width}, {"height", height}}); }

std::string position_reply(int32_t x, int32_t y) { return dump(Json{{"x", x}, {"y", y}}); }

// A whole double keeps its fraction in the text: 2 becomes 2.0.
std::string scale_reply(double scale) { return dump(Json(scale)); }

// An empty problem text means that the shortcut holds or none was asked for, and the page gets
// null rather than an empty string.
std::string shortcut_problem_reply() {
  const std::string& problem = next_task_shortcut_problem();
  return problem.empty() ? kNullReply : dump(Json(problem));
}

// With no displays the reply is an empty list, not null.
std::string monitors_reply(const std::vector<MonitorInfo>& monitors) {
  Json list = Json::array();
  for (const MonitorInfo& m : monitors) list.push_back(monitor_to_json(m));
  return dump(list);
}

std::string monitor_reply(const std::optional<MonitorInfo>& monitor) {
  return monitor ? dump(monitor_to_json(*monitor)) : kNullReply;
}

Result<std::string> chosen_path_reply(std::string_view path) {
  // Checked before dump(), whose replacement characters would turn the path into the name of a
  // different file.
  if (!is_valid_utf8(path)) return fail("dialog: the chosen path is not valid UTF-8");
  return dump(Json(std::string(path)));
}

}  // namespace velto
