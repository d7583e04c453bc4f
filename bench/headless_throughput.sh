#!/usr/bin/env bash
# velto-headless throughput: 10,000 cmd_navigate_task requests on a
# 1,000-line task file, against `cat` of the same request stream (the cost of
# the pipe alone), measured in the same run.
#
#   bench/headless_throughput.sh [build-dir] [requests]
set -euo pipefail
build=${1:-build}
requests=${2:-10000}
exe=$(realpath "$build/bin/velto-headless")

work=$(mktemp -d /tmp/velto-throughput-XXXXXX)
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

now() { date +%s.%N; }
run() { HOME="$work/home" XDG_DATA_HOME="$work/xdg" "$@" < "$work/requests.jsonl" > "$work/out.jsonl"; }

t0=$(now); run cat; t1=$(now)
t2=$(now); run "$exe"; t3=$(now)

replies=$(grep -c '"ok":' "$work/out.jsonl" || true)
[ "$replies" -eq "$requests" ] || { echo "only $replies of $requests requests succeeded" >&2; exit 1; }

python3 - "$t0" "$t1" "$t2" "$t3" "$requests" <<'PY'
import sys
t0, t1, t2, t3, n = map(float, sys.argv[1:])
cat, host = t1 - t0, t3 - t2
print(f"requests            {int(n)} x cmd_navigate_task on a 1,000-line file")
print(f"cat (baseline)      {cat:8.3f} s  {n / cat:12.0f} lines/s")
print(f"velto-headless      {host:8.3f} s  {n / host:12.0f} requests/s  ({host / n * 1e6:.0f} us per request)")
print(f"ratio               {host / cat:8.1f} x the baseline's time")
PY
