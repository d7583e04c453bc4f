/*
 * Builds the application configuration from the window settings and the embedded page, on a
 * short-lived thread with a stack of fixed size. The caller waits for that thread, and any failure
 * ends the process with a message on stderr.
 */
#include "host/app_assembly.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace velto {
namespace {

constexpr size_t kConfigStackSize = 8 * 1024 * 1024;

}  // namespace

void fatal(const std::string& text, int status) {
  std::fprintf(stderr, "velto: %s\n", text.c_str());
  std::exit(status);
}

Result<AppConfig> assemble_app_config(std::span<const EmbeddedFile> page_files) {
  AppConfig config{app_config::kMainWindow, page_files};
  // Embedded paths are matched with a leading slash, which start_page is written without.
  const std::string start = "/" + std::string(config.window.start_page);
  for (const EmbeddedFile& file : config.page_files)
    if (file.path == start) return config;
  return fail("the embedded page has no " + start);
}

// A large configuration never depends on the main thread's stack.
AppConfig assemble_on_config_thread(std::span<const EmbeddedFile> page_files) {
  // Lives on the caller's stack; the thread may use it because pthread_join comes before this
  // function returns.
  struct Job {
    std::span<const EmbeddedFile> page_files;
    std::optional<Result<AppConfig>> result;
  } job{page_files, {}};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kConfigStackSize);
  pthread_t thread;
  const int error = pthread_create(
      &thread, &attributes,
      [](void* data) -> void* {
        auto* j = static_cast<Job*>(data);
        j->result.emplace(assemble_app_config(j->page_files));
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attributes);
  // pthread_create returns its error number and does not set errno.
  if (error != 0)
    fatal(std::string("cannot start the configuration thread with an 8 MiB stack: ") + std::strerror(error));
  pthread_join(thread, nullptr);
  if (!*job.result) fatal("cannot assemble the application configuration: " + job.result->error());
  return std::move(**job.result);
}

}  // namespace velto
