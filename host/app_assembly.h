// The application configuration the window shell starts from: the window and
// the embedded page, assembled on a thread of its own with an 8 MiB stack
// while the main thread waits. Shared by host/gtk and host/mac.
#pragma once

#include <span>
#include <string>

#include "base/result.h"
#include "host/app_config.h"
#include "host/assets.h"

namespace velto {

inline constexpr int kFatalExit = 101;

struct AppConfig {
  app_config::WindowConfig window;
  std::span<const EmbeddedFile> page_files;
};

// Fails when the page has no start page.
Result<AppConfig> assemble_app_config(std::span<const EmbeddedFile> page_files);

// assemble_app_config on the configuration thread; a failure ends the process.
AppConfig assemble_on_config_thread(std::span<const EmbeddedFile> page_files);

// "velto: <text>" on stderr, then exit with `status`.
[[noreturn]] void fatal(const std::string& text, int status = kFatalExit);

}  // namespace velto
