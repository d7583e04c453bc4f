// The baseline every file benchmark reports its ratio against.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "document/lines.h"

namespace velto::bench {

// Read the file and split it into lines, nothing more.
inline size_t read_and_split(const std::filesystem::path& path) {
  Result<std::string> text = read_whole_file(path);
  std::vector<Line> lines = split_lines(*text);
  benchmark::DoNotOptimize(lines.data());
  return lines.size();
}

// Times `work` in every iteration right after the baseline on the same file,
// so both see the same machine, and reports the work's time (manual time),
// the baseline's mean and their ratio.
template <class Work>
void run_against_baseline(benchmark::State& state, const std::filesystem::path& path, Work work) {
  using Clock = std::chrono::steady_clock;
  double baseline = 0, full = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    read_and_split(path);
    const auto t1 = Clock::now();
    work();
    const auto t2 = Clock::now();
    baseline += std::chrono::duration<double>(t1 - t0).count();
    const double seconds = std::chrono::duration<double>(t2 - t1).count();
    full += seconds;
    state.SetIterationTime(seconds);
  }
  state.counters["ratio"] = full / baseline;
  state.counters["baseline_us"] = baseline / static_cast<double>(state.iterations()) * 1e6;
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace velto::bench
