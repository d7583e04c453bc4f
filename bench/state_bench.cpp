// What the state commands cost, each beside a baseline timed in the same
// iterations so the ratio holds on a busy machine:
// - the state reply (lock, copy, compact JSON) against a bare copy of the record;
// - a setting change with its atomic save of state.json against
//   write_file_atomically of the same bytes;
// - the start-up read of state.json against reading the same file's bytes.
//
//   build/bench/state_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
//
// Each benchmark reports `ratio` (command / baseline) and `baseline_us`.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "base/file_io.h"
#include "state/settings.h"
#include "state/state_file.h"
#include "state/state_json.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A lived-in record: every recent-file slot taken by a realistic path.
velto::AppStateData typical_record() {
  velto::AppStateData d;
  d.shortcut_next_task = "Cmd+Alt+Shift+N";
  d.current_section = 3;
  d.current_task = 12;
  for (int i = 0; i < 10; ++i)
    d.recent_files.push_back("/home/someone/Documents/projects/plan-" + std::to_string(i) + "/tasks.md");
  return d;
}

// A scratch data directory, removed at exit.
const fs::path& data_dir() {
  struct Dir {
    fs::path path;
    Dir() {
      char tmpl[] = "/tmp/velto-state-bench-XXXXXX";
      path = ::mkdtemp(tmpl);
    }
    ~Dir() { fs::remove_all(path); }
  };
  static Dir dir;
  return dir.path;
}

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Times `baseline` and `command` in every iteration, the command as the
// benchmark's own time, and reports their ratio.
template <class Baseline, class Command>
void run_against(benchmark::State& state, Baseline baseline, Command command) {
  double baseline_total = 0, command_total = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    baseline();
    auto t1 = Clock::now();
    command();
    auto t2 = Clock::now();
    baseline_total += seconds(t0, t1);
    command_total += seconds(t1, t2);
    state.SetIterationTime(seconds(t1, t2));
  }
  state.counters["ratio"] = command_total / baseline_total;
  state.counters["baseline_us"] = baseline_total / static_cast<double>(state.iterations()) * 1e6;
}

void BM_GetStateReply(benchmark::State& state) {
  velto::AppState app(data_dir(), typical_record());
  const velto::AppStateData plain = typical_record();
  run_against(
      state,
      [&] {
        velto::AppStateData copy = plain;
        benchmark::DoNotOptimize(copy.recent_files.data());
      },
      [&] {
        std::string reply = velto::state_to_json(*velto::cmd_get_state(app));
        benchmark::DoNotOptimize(reply.data());
      });
}

void BM_UpdateSettingWithSave(benchmark::State& state) {
  velto::AppState app(data_dir(), typical_record());
  const fs::path sibling = data_dir() / "baseline.json";
  const std::string bytes = *velto::state_to_pretty_json(typical_record());
  bool flip = false;
  run_against(
      state,
      [&] {
        if (!velto::write_file_atomically(sibling, bytes)) state.SkipWithError("baseline write failed");
      },
      [&] {
        auto reply = velto::cmd_update_setting(app, "opacity", (flip = !flip) ? "80" : "85");
        benchmark::DoNotOptimize(reply);
      });
}

void BM_StartupRead(benchmark::State& state) {
  if (!velto::save_state_file(data_dir(), typical_record())) state.SkipWithError("cannot write state.json");
  const fs::path file = velto::state_file_path(data_dir());
  run_against(
      state,
      [&] {
        auto bytes = velto::read_whole_file(file);
        benchmark::DoNotOptimize(bytes);
      },
      [&] {
        velto::AppStateData loaded = velto::read_state_file(data_dir());
        benchmark::DoNotOptimize(loaded.recent_files.data());
      });
}

BENCHMARK(BM_GetStateReply)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateSettingWithSave)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartupRead)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
