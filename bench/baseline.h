// The baseline every file benchmark reports its ratio against.
#pragma once

#include <benchmark/benchmark.h>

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

}  // namespace velto::bench
