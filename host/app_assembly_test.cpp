/*
 * Assembly succeeds only when the list holds a file at exactly /index.html, and then hands back
 * the whole list with the default window.
 */
#include "host/app_assembly.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(AssembleAppConfig, NeedsTheStartPage) {
  const EmbeddedFile with_page[] = {{"/assets/index.js", ""}, {"/index.html", "<!doctype html>"}};
  const auto config = assemble_app_config(with_page);
  ASSERT_TRUE(config) << config.error();
  EXPECT_EQ(config->window.label, "main");
  EXPECT_EQ(config->page_files.size(), 2u);

  // "/index.htm" is one letter short, so the near name must not count.
  const EmbeddedFile without[] = {{"/assets/index.js", ""}, {"/index.htm", ""}};
  const auto missing = assemble_app_config(without);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "the embedded page has no /index.html");
}

}  // namespace
}  // namespace velto
