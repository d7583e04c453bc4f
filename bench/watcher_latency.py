#!/usr/bin/env python3
"""Watcher latency: time from a write of the watched file to the
"file-changed" line on velto-headless's stdout. 20 writes spaced 400 ms
apart (beyond the 300 ms throttle, so each one is reported).

    bench/watcher_latency.py [build-dir]
"""
import json, os, select, shutil, statistics, subprocess, sys, tempfile, time

build = sys.argv[1] if len(sys.argv) > 1 else "build"
exe = os.path.realpath(os.path.join(build, "bin", "velto-headless"))
writes, spacing = 20, 0.4

work = tempfile.mkdtemp(prefix="velto-latency-")
try:
    os.makedirs(f"{work}/home"), os.makedirs(f"{work}/xdg")
    task_file = f"{work}/tasks.txt"
    with open(task_file, "w") as f:
        f.write("# Bench\n[ ] one\n")
    env = {"HOME": f"{work}/home", "XDG_DATA_HOME": f"{work}/xdg", "PATH": "/usr/bin:/bin"}
    host = subprocess.Popen([exe], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env, bufsize=0)
    reader = host.stdout

    def read_line(timeout):
        ready, _, _ = select.select([reader], [], [], timeout)
        return reader.readline() if ready else None

    host.stdin.write((json.dumps({"id": 1, "cmd": "cmd_start_watcher", "args": {"filePath": task_file}}) + "\n").encode())
    assert json.loads(read_line(5))["ok"] is None

    latencies = []
    for i in range(writes):
        time.sleep(spacing)
        start = time.monotonic()
        with open(task_file, "a") as f:
            f.write(f"[ ] write {i}\n")
        line = read_line(2)
        if line is None:
            print(f"write {i}: no event", file=sys.stderr)
            continue
        latencies.append((time.monotonic() - start) * 1000)
        assert json.loads(line) == {"event": "file-changed", "payload": None}

    host.stdin.close()
    host.wait(5)
    latencies.sort()
    print(f"writes {writes}, events {len(latencies)}")
    print(f"latency ms: median {statistics.median(latencies):.2f}  min {latencies[0]:.2f}  "
          f"p90 {latencies[int(len(latencies) * 0.9) - 1]:.2f}  max {latencies[-1]:.2f}")
finally:
    shutil.rmtree(work)
