#!/usr/bin/env bash
# `velto FILE`, on a private session bus: a first start shows that file; a
# second start hands its file to the running banner, which switches to it on
# screen and on disk (the shortcut's tick lands in the new file) exactly as
# choosing it with ＋ does; files that cannot be opened are refused with one
# line, exit 2, and leave the running banner untouched.
if [ -z "${VELTO_TEST_BUS:-}" ]; then
  VELTO_TEST_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
bus=$DBUS_SESSION_BUS_ADDRESS
source "$(dirname "$0")/lib.sh"
export DBUS_SESSION_BUS_ADDRESS=$bus

lists=$HOME/lists
mkdir -p "$lists/week"
first=$lists/first.md second=$lists/week/second.md
printf '# First\n[ ] Alpha\n[ ] Bravo\n' >"$first"
printf '# Second\n[ ] Wash the car before the weekend\n[ ] Pay the rent\n' >"$second"
printf '[ ] Secret\n' >"$lists/locked.md"
chmod 600 "$lists/locked.md"
write_state ""

# Runs velto from `dir` with the arguments; its status and output in $status, $work/run.log.
run_in() {
  local dir=$1
  shift
  status=0
  (cd "$dir" && timeout 20 "$velto_bin" "$@") >"$work/run.log" 2>&1 || status=$?
}
recent_first() { grep -A1 '"recent_files"' "$data_dir/state.json" | tail -n 1 | tr -d ' ",'; }

# A first start with a file: the banner opens on it and records it.
start_x
"$velto_bin" "$first" >"$work/velto.log" 2>&1 &
velto_pid=$!
wait_for 20 banner_fitted || fail "banner not shown: $(banner_geometry || echo unmapped)"
read -r w h x y < <(banner_geometry)
region="${w}x${h}+${x}+${y}"
wait_for 10 test "$(recent_first)" = "$first" || fail "first start did not record $first: $(cat "$data_dir/state.json")"
wait_for_still_region "$region" "$work/first.png" || fail "banner never settled"

# Refused: one line naming the file and the reason, exit 2, nothing changed.
while IFS='|' read -r dir arg line; do
  run_in "$dir" "$arg"
  ((status == 2)) || fail "velto $arg: status $status, not 2: $(cat "$work/run.log")"
  [ "$(cat "$work/run.log")" = "velto: $line" ] || fail "velto $arg said: $(cat "$work/run.log")"
done <<CASES
$lists|missing.md|cannot open 'missing.md': No such file or directory
/|$lists/missing.md|cannot open '$lists/missing.md': No such file or directory
$lists|week|cannot open 'week': Is a directory
$lists|$lists/week/|cannot open '$lists/week/': Is a directory
CASES
# Unreadable for the user who names it (root reads anything, so a user of its own).
if (($(id -u) == 0)); then
  reader=velto-open-file-test
  id -u "$reader" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$reader"
  chmod 755 "$work" "$HOME" "$lists"
  status=0
  runuser -u "$reader" -- "$velto_bin" "$lists/locked.md" >"$work/run.log" 2>&1 || status=$?
  ((status == 2)) || fail "unreadable: status $status, not 2: $(cat "$work/run.log")"
  [ "$(cat "$work/run.log")" = "velto: cannot open '$lists/locked.md': Permission denied" ] ||
    fail "unreadable: $(cat "$work/run.log")"
fi
[ "$(recent_first)" = "$first" ] || fail "a refused file reached the banner: $(cat "$data_dir/state.json")"
sleep 0.5
screenshot "$work/after-refusals.png"
convert "$work/after-refusals.png" -crop "$region" +repage "$work/after-refusals-region.png"
[ "$(pixels_differing "$work/first.png" "$work/after-refusals-region.png")" = 0 ] || fail "a refused file changed the banner"

# Handed over, by a relative name: the second process ends with 0 and the
# running banner switches to the file.
run_in "$lists/week" second.md
((status == 0)) || fail "handover: status $status: $(cat "$work/run.log")"
grep -q "already running" "$work/run.log" || fail "handover said: $(cat "$work/run.log")"
wait_for 15 test "$(recent_first)" = "$second" || fail "the banner did not take $second: $(cat "$data_dir/state.json")"
wait_for 15 region_changed "$region" "$work/first.png" "$work/now.png" ||
  fail "the banner did not redraw for the handed-over file"
wait_for_still_region "$region" "$work/handed.png" || fail "banner never settled after the handover"
(($(banner_windows | wc -l) == 1)) || fail "more than one banner window: $(banner_windows)"

# On disk: the shortcut's tick lands in the new file, on its first task.
run_in / --next-task
((status == 0)) || fail "--next-task: status $status: $(cat "$work/run.log")"
wait_for 15 grep -qx '\[x\] Wash the car before the weekend' "$second" || fail "the tick missed $second: $(cat "$second")"
grep -qx '\[ \] Alpha' "$first" || fail "the old file was changed: $(cat "$first")"

# On screen: the handed-over banner is what a fresh start on that file shows.
printf '# Second\n[ ] Wash the car before the weekend\n[ ] Pay the rent\n' >"$second"
run_in / --quit
wait_for 15 bash -c "! kill -0 $velto_pid 2>/dev/null" || fail "--quit did not end the banner"
velto_pid=""
start_velto
wait_for 20 banner_fitted || fail "banner not shown on the fresh start"
wait_for_still_region "$region" "$work/fresh.png" || fail "banner never settled on the fresh start"
stale=$(pixels_differing_beyond_smoothing "$work/handed.png" "$work/fresh.png")
((stale == 0)) || fail "the handed-over banner differs from a fresh start on the file in $stale pixels"
