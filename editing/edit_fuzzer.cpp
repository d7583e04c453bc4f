// libFuzzer entry: random file text, line numbers, section and mode through
// parsing and every editing command; any broken property aborts with its
// description. Built with -DVELTO_FUZZ=ON under clang; see scripts/fuzz.sh.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "editing/edit_properties.h"
#include "editing/reading.h"

namespace {

// One scratch directory per fuzzing process, on tmpfs when there is one
// (every edit fsyncs), removed when the fuzzer exits.
struct ScratchDir {
  std::filesystem::path path;
  ScratchDir() {
    std::string tmpl = (std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") + std::string("/velto-fuzz-XXXXXX");
    if (!::mkdtemp(tmpl.data())) std::abort();
    path = tmpl;
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

const std::filesystem::path& scratch_dir() {
  static const ScratchDir dir;
  return dir.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const velto::EditScenario scenario =
      velto::scenario_from_bytes(std::string_view(reinterpret_cast<const char*>(data), size));
  (void)velto::document_from_text(scenario.file_text);
  const auto problems = velto::check_edit_properties(scenario, scratch_dir());
  if (!problems.empty()) {
    for (const auto& p : problems) std::fprintf(stderr, "broken: %s\n", p.c_str());
    std::abort();
  }
  return 0;
}
