/*
 * Pins down which URIs reach an embedded file and which type each answer carries. The serving
 * tests share one small file list; the type test calls mime_type_for directly, with paths that
 * need not exist.
 */
#include "host/assets.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

const EmbeddedFile kFiles[] = {
    {"/index.html", "<!doctype html>"},
    {"/assets/index.js", "console.log(1)"},
    {"/assets/index.css", "body{}"},
    {"/icon.svg", "<svg/>"},
};

TEST(ServeAsset, ServesKnownFilesWithTheirType) {
  struct Case {
    const char* uri;
    const char* mime;
    const char* body;
  };
  // The first three rows reach the same file: by name, by "/" and by an empty path. The last two
  // show that a query or fragment affects neither the lookup nor the type.
  const Case cases[] = {
      {"velto://localhost/index.html", "text/html", "<!doctype html>"},
      {"velto://localhost/", "text/html", "<!doctype html>"},
      {"velto://localhost", "text/html", "<!doctype html>"},
      {"velto://localhost/assets/index.js", "text/javascript", "console.log(1)"},
      {"velto://localhost/assets/index.css?v=2", "text/css", "body{}"},
      {"velto://localhost/icon.svg#top", "image/svg+xml", "<svg/>"},
  };
  for (const auto& c : cases) {
    const auto r = serve_asset(kFiles, c.uri);
    EXPECT_EQ(r.status, 200) << c.uri;
    EXPECT_EQ(r.mime_type, c.mime) << c.uri;
    EXPECT_EQ(r.body, c.body) << c.uri;
  }
}

// The first six URIs have the page's origin and fail in the lookup; the last two have the wrong
// host or scheme.
TEST(ServeAsset, AnythingElseIsNotFound) {
  for (const char* uri : {
           "velto://localhost/missing.js",
           "velto://localhost/assets/",
           "velto://localhost/assets/../index.html",  // no path games: names match exactly
           "velto://localhost//index.html",
           "velto://localhost/INDEX.HTML",
           "velto://localhost/index.html/",
           "velto://elsewhere/index.html",
           "https://localhost/index.html",
       }) {
    const auto r = serve_asset(kFiles, uri);
    EXPECT_EQ(r.status, 404) << uri;
    // The type describes the error text, not the requested name, so even missing.js is text/plain.
    EXPECT_EQ(r.mime_type, "text/plain") << uri;
  }
}

TEST(MimeTypeFor, ByExtension) {
  // Letter case is folded for the extension only; the file lookup above still refuses
  // "/INDEX.HTML".
  EXPECT_EQ(mime_type_for("/a/b.JS"), "text/javascript");
  EXPECT_EQ(mime_type_for("/font.woff2"), "font/woff2");
  EXPECT_EQ(mime_type_for("/data.json"), "application/json");
  EXPECT_EQ(mime_type_for("/README"), "application/octet-stream");
  // The only dot is in the directory's name, so the file counts as having no extension.
  EXPECT_EQ(mime_type_for("/dir.d/file"), "application/octet-stream");
  EXPECT_EQ(mime_type_for("/x.unknown"), "application/octet-stream");
}

}  // namespace
}  // namespace velto
