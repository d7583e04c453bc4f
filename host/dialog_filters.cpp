/*
 * Reads the file-type filters from a dialog's JSON arguments and reshapes them for the platforms.
 * read_dialog_filters checks the list and keeps the extensions as given; any_case_glob and
 * allowed_extensions then deal with case, dots and special characters.
 */
#include "host/dialog_filters.h"

#include <algorithm>

#include "host/command_args.h"

namespace velto {
namespace {

// Only ASCII letters change; the bytes of other UTF-8 characters pass through whatever the locale.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

Result<std::vector<DialogFilter>> read_dialog_filters(const nlohmann::json& args, std::string_view service) {
  // Arguments that are not an object count as having no filters.
  const auto it = args.is_object() ? args.find("filters") : args.end();
  if (it == args.end() || it->is_null()) return std::vector<DialogFilter>{};
  if (!it->is_array()) return fail(invalid_arg("filters", service, "expected a list").text);
  std::vector<DialogFilter> filters;
  for (const auto& entry : *it) {
    // contains() must come before [], which must not be used with a missing key on a const object.
    // One bad entry fails the whole list.
    if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() ||
        !entry.contains("extensions") || !entry["extensions"].is_array())
      return fail(invalid_arg("filters", service, "expected {name, extensions}").text);
    DialogFilter filter{entry["name"].get<std::string>(), {}};
    for (const auto& extension : entry["extensions"]) {
      if (!extension.is_string()) return fail(invalid_arg("filters", service, "extensions must be strings").text);
      filter.extensions.push_back(extension.get<std::string>());
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

std::string any_case_glob(std::string_view extension) {
  std::string pattern = "*.";
  for (char c : extension) {
    const char lower = ascii_lower(c), upper = ascii_upper(c);
    // Equal means not a letter: "7z" gives "*.7[zZ]".
    if (lower == upper) {
      if (c == '[' || c == ']' || c == '*' || c == '?') pattern += '[', pattern += c, pattern += ']';
      else pattern += c;
    } else {
      pattern += '[', pattern += lower, pattern += upper, pattern += ']';
    }
  }
  return pattern;
}

std::vector<std::string> allowed_extensions(const std::vector<DialogFilter>& filters) {
  std::vector<std::string> out;
  for (const DialogFilter& filter : filters) {
    for (std::string extension : filter.extensions) {
      // Drops one dot, so ".TXT" and "txt" end up as one entry and "." becomes empty and is
      // skipped.
      if (extension.starts_with('.')) extension.erase(0, 1);
      if (extension.empty()) continue;
      std::ranges::transform(extension, extension.begin(), ascii_lower);
      if (std::ranges::find(out, extension) == out.end()) out.push_back(std::move(extension));
    }
  }
  return out;
}

}  // namespace velto
