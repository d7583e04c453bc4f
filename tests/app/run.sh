#!/usr/bin/env bash
# Runs the real application under Xvfb; each *.test.sh here is one scenario.
set -euo pipefail
build=${1:?usage: run.sh BUILD_DIR}
cd "$(dirname "$0")"
shopt -s nullglob
tests=(*.test.sh)
((${#tests[@]})) || { echo "app tests: none yet"; exit 0; }
passed=0 failed=0
for t in "${tests[@]}"; do
  if VELTO_BUILD="$build" bash "$t"; then passed=$((passed+1)); echo "ok: $t"; else failed=$((failed+1)); echo "FAILED: $t"; fi
done
echo "app: $passed passed, $failed failed"
((failed == 0))
