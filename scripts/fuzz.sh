#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) in a build directory
# of their own and runs each for a bounded number of inputs.
#   scripts/fuzz.sh [runs] [build-dir]     e.g. scripts/fuzz.sh 2000000
# Extra libFuzzer flags go in FUZZ_FLAGS (e.g. FUZZ_FLAGS="-max_total_time=300").
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-200000}
build=${2:-build-fuzz}
command -v clang++ >/dev/null || { echo "fuzz: clang++ is needed" >&2; exit 1; }

cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTO_FUZZ=ON \
  -DVELTO_BUILD_GUI=OFF -DBUILD_TESTING=OFF >/dev/null
ninja -C "$build" -j2 edit_fuzzer

# New inputs go to the build's corpus; the checked-in seeds are only read.
corpus="$build/fuzz-corpus/edit"
mkdir -p "$corpus"
"$build/editing/edit_fuzzer" -runs="$runs" -max_len=4096 ${FUZZ_FLAGS:-} "$corpus" editing/fuzz_seeds
