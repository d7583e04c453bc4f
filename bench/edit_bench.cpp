// What ticking a task costs end to end: `cmd_toggle_task` reads the file,
// replaces one line, writes the file atomically (temp file, fsync, rename),
// reads it back, parses it, and the reply becomes JSON text. Measured against
// the bare read + line split of the same file in the same run.
//
//   build/bench/edit_bench
//
// BM_ToggleTask reports `ratio` = toggle / (read + split), both timed in the
// same iterations, and `baseline_us`. The file lives in the temporary
// directory ($TMPDIR, else /tmp), so the fsync is that file system's.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>

#include "base/file_io.h"
#include "bench/baseline.h"
#include "bench/task_file_gen.h"
#include "document/document.h"
#include "document/lines.h"
#include "editing/line_edits.h"

namespace {

namespace fs = std::filesystem;

struct TaskFile {
  fs::path path;
  uint64_t box_line = 0;  // a "[ ] " line near the middle, the one to tick
};

// One generated file per size, removed at exit.
const TaskFile& task_file(size_t lines) {
  struct Files {
    std::map<size_t, TaskFile> files;
    ~Files() {
      for (auto& [n, file] : files) fs::remove(file.path);
    }
  };
  static Files files;
  auto found = files.files.find(lines);
  if (found != files.files.end()) return found->second;

  TaskFile file;
  file.path = fs::temp_directory_path() /
              ("velto-edit-bench-" + std::to_string(getpid()) + "-" + std::to_string(lines) + ".txt");
  const std::string text = velto::bench::make_task_file(lines);
  const std::vector<velto::Line> split = velto::split_lines(text);
  for (file.box_line = split.size() / 2; file.box_line < split.size(); ++file.box_line)
    if (split[file.box_line].text.starts_with("[ ] ")) break;
  if (file.box_line == split.size() || !velto::write_file_atomically(file.path, text)) {
    std::fprintf(stderr, "cannot set up %s\n", file.path.c_str());
    std::abort();
  }
  return files.files.emplace(lines, file).first->second;
}

// The whole command as the page sees it: the reply's JSON text included.
size_t toggle_to_json(const TaskFile& file) {
  velto::Result<velto::TodoDocument> doc = velto::cmd_toggle_task({}, file.path.string(), file.box_line);
  if (!doc) {
    std::fprintf(stderr, "toggle failed: %s\n", doc.error().c_str());
    std::abort();
  }
  std::string json = velto::document_to_json(*doc);
  benchmark::DoNotOptimize(json.data());
  return json.size();
}

void BM_ReadSplit(benchmark::State& state) {
  const TaskFile& file = task_file(state.range(0));
  for (auto _ : state) velto::bench::read_and_split(file.path);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ToggleTask(benchmark::State& state) {
  const TaskFile& file = task_file(state.range(0));
  // Ticks, and unticks on the next iteration.
  velto::bench::run_against_baseline(state, file.path, [&] { toggle_to_json(file); });
}

BENCHMARK(BM_ReadSplit)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ToggleTask)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
