#!/usr/bin/env bash
# Runs every benchmark program; each reports its figures beside a baseline
# measured in the same run. Then, when the window programs are built, the
# whole app's scaling with the size of the task file (bench/app_scale.sh:
# minutes, not seconds; BENCH_APP_RUNS runs of each size, 3 by default, 0 to
# skip it).
set -euo pipefail
build=${1:-build}
for b in "$build"/bench/*_bench; do
  [ -x "$b" ] && "$b" --benchmark_min_time=0.2
done
runs=${BENCH_APP_RUNS:-3}
if ((runs > 0)) && [ -x "$build/bin/velto" ] && [ -x "$build/bin/velto-screen-wait" ]; then
  bash "$(dirname "$0")/../bench/app_scale.sh" "$build" "$runs"
fi
