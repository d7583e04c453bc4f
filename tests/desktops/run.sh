#!/usr/bin/env bash
# Runs the real application on the real desktops' compositors (KWin, GNOME
# Shell), headless; each *.test.sh here is one desktop.
set -euo pipefail
build=${1:?usage: run.sh BUILD_DIR}
cd "$(dirname "$0")"
passed=0 failed=0
for t in *.test.sh; do
  if VELTO_BUILD="$build" bash "$t"; then passed=$((passed+1)); echo "ok: $t"; else failed=$((failed+1)); echo "FAILED: $t"; fi
done
echo "desktops: $passed passed, $failed failed"
((failed == 0))
