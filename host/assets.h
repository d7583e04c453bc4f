// The page's files, embedded in the executable at build time, and how a
// request on the page's URI scheme is answered from them.
#pragma once

#include <span>
#include <string_view>

namespace velto {

struct EmbeddedFile {
  std::string_view path;  // from the page's root, with a leading "/": "/assets/index.js"
  std::string_view bytes;
};

// The files of the built page (frontend/dist), generated at build time.
std::span<const EmbeddedFile> embedded_page_files();

struct AssetResponse {
  int status = 404;             // 200 or 404
  std::string_view mime_type;   // of the body
  std::string_view body;
};

// MIME type by file extension (any letter case); "application/octet-stream"
// when unknown.
std::string_view mime_type_for(std::string_view path);

// Answers a request for `uri` from `files`. Only URIs of the page's origin are
// served; "/" means "/index.html"; a query or fragment is ignored. Anything
// not in `files` is a 404 with a short plain-text body.
AssetResponse serve_asset(std::span<const EmbeddedFile> files, std::string_view uri);

}  // namespace velto
