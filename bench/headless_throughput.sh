#!/usr/bin/env bash
# velto-headless throughput: 10,000 cmd_navigate_task requests on a
# 1,000-line task file, against `cat` of the same request stream (the cost of
# the pipe alone), measured in the same run.
#
#   bench/headless_throughput.sh [build-dir] [requests]
#
# Every navigation saves state.json (fsync'ed), so on a disk the figure is
# mostly the disk's flush time. VELTO_BENCH_DIR=/dev/shm puts the task file
# and the data directory on tmpfs, where fsync is free, to show the host's
# own cost per request.
set -euo pipefail
build=${1:-build}
requests=${2:-10000}
exe=$(realpath "$build/bin/velto-headless")

work=$(mktemp -d "${VELTO_BENCH_DIR:-/tmp}/velto-throughput-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/xdg"

# 1,000 lines: headings every 20 lines, boxes, bullets, notes, numbered steps.
python3 - "$work/tasks.txt" "$work/requests.jsonl" "$requests" <<'PY'
import json, sys
path, stream, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
kinds = ["[ ] task {}", "[x] done {}", "* bullet {}", "note {}", "1. step {}", "- [ ] dash task {}"]
lines = []
for i in range(1000):
    lines.append(f"## Section {i // 20}" if i % 20 == 0 else kinds[i % len(kinds)].format(i))
open(path, "w").write("\n".join(lines) + "\n")
with open(stream, "w") as out:
    for i in range(n):
        # Mostly forward, sometimes back, so the cursor keeps moving.
        direction = "prev" if i % 4 == 3 else "next"
        out.write(json.dumps({"id": i, "cmd": "cmd_navigate_task",
                              "args": {"filePath": path, "direction": direction}}) + "\n")
PY

run() { HOME="$work/home" XDG_DATA_HOME="$work/xdg" "$@" < "$work/requests.jsonl" > "$work/out.jsonl"; }
# Wall-clock, user and system seconds. On a busy machine the wall clock also
# counts time spent waiting for a core; the CPU seconds do not.
TIMEFORMAT='%R %U %S'
baseline=$( { time run cat; } 2>&1 )
host=$( { time run "$exe"; } 2>&1 )

replies=$(grep -c '"ok":' "$work/out.jsonl" || true)
[ "$replies" -eq "$requests" ] || { echo "only $replies of $requests requests succeeded" >&2; exit 1; }

python3 - "$requests" "$(dirname "$work")" $baseline $host <<'PY'
import sys
n, where = int(sys.argv[1]), sys.argv[2]
cat_wall, cat_user, cat_sys, host_wall, host_user, host_sys = map(float, sys.argv[3:9])
cat_cpu, host_cpu = cat_user + cat_sys, host_user + host_sys
print(f"requests        {n} x cmd_navigate_task on a 1,000-line file in {where}")
print(f"                    wall s     cpu s   requests/s (wall)   us/request (cpu)")
print(f"cat (baseline)  {cat_wall:10.3f} {cat_cpu:9.3f} {n / cat_wall:14.0f} {cat_cpu / n * 1e6:18.1f}")
print(f"velto-headless  {host_wall:10.3f} {host_cpu:9.3f} {n / host_wall:14.0f} {host_cpu / n * 1e6:18.1f}")
print(f"ratio (wall)    {host_wall / cat_wall:10.1f} x the baseline")
PY
