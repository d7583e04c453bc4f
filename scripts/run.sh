#!/usr/bin/env bash
# Starts the banner from the build tree.
set -euo pipefail
build=${1:-build}
exec "$build/bin/velto"
