/*
 * Answers page requests from a list of files in memory, matched by exact path. A request is
 * checked for the page's origin, cut down to a bare path and looked up; the type then comes from
 * the matched path's extension. Responses are views, so a body stays valid only as long as the
 * bytes behind the file list.
 */
#include "host/assets.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "host/page_policy.h"

namespace velto {

std::string_view mime_type_for(std::string_view path) {
  struct Type {
    std::string_view extension;
    std::string_view mime;
  };
  static constexpr Type kTypes[] = {
      {"html", "text/html"},        {"htm", "text/html"},
      {"js", "text/javascript"},    {"mjs", "text/javascript"},
      {"css", "text/css"},          {"json", "application/json"},
      {"map", "application/json"},  {"svg", "image/svg+xml"},
      {"png", "image/png"},         {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},       {"gif", "image/gif"},
      {"webp", "image/webp"},       {"ico", "image/x-icon"},
      {"woff", "font/woff"},        {"woff2", "font/woff2"},
      {"ttf", "font/ttf"},          {"otf", "font/otf"},
      {"txt", "text/plain"},        {"md", "text/markdown"},
      {"wasm", "application/wasm"},
  };
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  // A dot before the last slash belongs to a directory: in "/dir.d/file" the dot is at 4 and the
  // slash at 6, so there is no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
    return "application/octet-stream";
  std::string extension(path.substr(dot + 1));
  // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
  // char can hold for non-ASCII bytes.
  std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const auto& type : kTypes)
    if (type.extension == extension) return type.mime;
  return "application/octet-stream";
}

AssetResponse serve_asset(std::span<const EmbeddedFile> files, std::string_view uri) {
  const AssetResponse not_found{404, "text/plain", "Not found"};
  if (!is_page_uri(uri)) return not_found;
  // Relies on the origin check above, as substr throws when the start lies past the end.
  std::string_view path = uri.substr(kPageOrigin.size());
  // Without "?" or "#" the search gives npos and substr keeps the whole path.
  path = path.substr(0, path.find_first_of("?#"));
  if (path.empty() || path == "/") path = "/index.html";
  for (const auto& file : files)
    if (file.path == path) return {200, mime_type_for(path), file.bytes};
  return not_found;
}

}  // namespace velto
