#!/usr/bin/env bash
# Runs every benchmark program; each reports its figures beside a baseline
# measured in the same run.
set -euo pipefail
build=${1:-build}
for b in "$build"/bench/*_bench; do
  [ -x "$b" ] && "$b" --benchmark_min_time=0.2
done
