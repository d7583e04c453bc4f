// What every command pays to turn the task file into its reply: read, split,
// classify, parse, build the document and write its JSON text. Measured
// against the bare read + line split of the same file in the same run.
//
//   build/bench/parse_bench
//
// BM_ReadParseToJson reports `ratio` = (read + parse + JSON) / (read + split),
// both timed in the same iterations, and `baseline_us`.
// BM_WholeDocumentReply reports the same ratio for the reply a page that
// holds nothing is sent: the above, then the reply's encoding (tasks as rows,
// heading paths once) and its ASCII escaping; `reply_kB` is what crosses.
// BM_LongFileGrowth times 10,000 and 100,000 lines in turn and reports
// `ratio_100k_10k` of their CPU times (this thread's, so waiting for a core
// on a busy machine does not count): 10 when the cost per line does not grow
// with the file, and `ms_per_1k_lines` of each.
// The allocator is set up as velto and velto-headless set it up.
#include <benchmark/benchmark.h>
#include <time.h>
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
#include "host/document_sync.h"
#include "host/page_wire.h"
#include "host/setup.h"

namespace {

namespace fs = std::filesystem;

// One generated file per size, removed at exit.
const fs::path& task_file(size_t lines) {
  struct Files {
    std::map<size_t, fs::path> paths;
    ~Files() {
      for (auto& [n, path] : paths) fs::remove(path);
    }
  };
  static Files files;
  auto found = files.paths.find(lines);
  if (found != files.paths.end()) return found->second;
  fs::path path = fs::temp_directory_path() /
                  ("velto-parse-bench-" + std::to_string(getpid()) + "-" + std::to_string(lines) + ".txt");
  if (!velto::write_file_atomically(path, velto::bench::make_task_file(lines))) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::abort();
  }
  return files.paths.emplace(lines, path).first->second;
}

size_t read_and_parse_to_json(const fs::path& path) {
  velto::Result<std::string> text = velto::read_whole_file(path);
  std::string json = velto::document_to_json(velto::parse_document(*text));
  benchmark::DoNotOptimize(json.data());
  return json.size();
}

void BM_ReadSplit(benchmark::State& state) {
  const fs::path& path = task_file(state.range(0));
  for (auto _ : state) velto::bench::read_and_split(path);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ReadParseToJson(benchmark::State& state) {
  const fs::path& path = task_file(state.range(0));
  size_t json_bytes = 0;
  velto::bench::run_against_baseline(state, path, [&] { json_bytes = read_and_parse_to_json(path); });
  state.counters["json_kB"] = json_bytes / 1024.0;
}

void BM_WholeDocumentReply(benchmark::State& state) {
  const fs::path& path = task_file(state.range(0));
  size_t reply_bytes = 0;
  velto::bench::run_against_baseline(state, path, [&] {
    velto::Result<std::string> text = velto::read_whole_file(path);
    const std::string json = velto::document_to_json(velto::parse_document(*text));
    velto::DocumentSync sync;
    const std::string reply = velto::ascii_json_text(sync.encode("", json));
    benchmark::DoNotOptimize(reply.data());
    reply_bytes = reply.size();
  });
  state.counters["reply_kB"] = reply_bytes / 1024.0;
}

double thread_cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_LongFileGrowth(benchmark::State& state) {
  const fs::path& short_file = task_file(10000);
  const fs::path& long_file = task_file(100000);
  double short_seconds = 0, long_seconds = 0;
  for (auto _ : state) {
    const double t0 = thread_cpu_seconds();
    read_and_parse_to_json(short_file);
    const double t1 = thread_cpu_seconds();
    read_and_parse_to_json(long_file);
    const double t2 = thread_cpu_seconds();
    short_seconds += t1 - t0;
    long_seconds += t2 - t1;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ratio_100k_10k"] = long_seconds / short_seconds;
  state.counters["ms_per_1k_lines_10k"] = short_seconds / n / 10 * 1e3;
  state.counters["ms_per_1k_lines_100k"] = long_seconds / n / 100 * 1e3;
}

BENCHMARK(BM_ReadSplit)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadParseToJson)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeDocumentReply)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LongFileGrowth)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  velto::tune_allocator_for_commands();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
