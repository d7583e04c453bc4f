#!/usr/bin/env bash
# One banner per user on a private session bus: a second start hands over
# and brings the banner out of the ghost bar for the auto-hide delay; the
# actions arrive from `velto --show` etc. and from gapplication; without a bus
# the lock file still keeps a second banner away.
if [ -z "${VELTO_TEST_BUS:-}" ]; then
  VELTO_TEST_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
bus=$DBUS_SESSION_BUS_ADDRESS
source "$(dirname "$0")/banner-lib.sh"
export DBUS_SESSION_BUS_ADDRESS=$bus

tasks=$HOME/today.md
printf '# Today\n[ ] Alpha\n[x] Bravo\n[ ] Charlie\n' >"$tasks"
write_autohide_state "$tasks"
# A delay long enough to see the banner out, even on a busy machine.
sed -i 's/"autohide_delay": 0.5/"autohide_delay": 2/' "$data_dir/state.json"
start_banner

# Runs velto with the arguments; its status and output in $status, $work/run.log.
run_velto() {
  status=0
  timeout 20 "$velto_bin" "$@" >"$work/run.log" 2>&1 || status=$?
}

# Pointer in and out; auto-hide takes the banner to the ghost bar. Tried
# twice: right after start-up the page may not follow the pointer yet.
to_ghost_bar() {
  local attempt
  for attempt in 1 2; do
    pointer_in
    sleep 0.5
    pointer_out
    wait_for 10 height_is 6 && return 0
  done
  fail "banner did not reach the ghost bar: $(banner_geometry)"
}

# A second start: exit 0 at once, and the banner shows for the 2 s delay
# (measured from the handover, which comes before the showing, so a busy
# machine can only make the figure larger).
to_ghost_bar
handed_over=$(date +%s%N)
run_velto
((status == 0)) || fail "second start: status $status: $(cat "$work/run.log")"
grep -q "already running" "$work/run.log" || fail "second start said: $(cat "$work/run.log")"
wait_for 10 height_is 120 || fail "second start did not bring the banner out: $(banner_geometry)"
wait_for 15 height_is 6 || fail "banner did not go back to the ghost bar: $(banner_geometry)"
shown_ms=$((($(date +%s%N) - handed_over) / 1000000))
echo "second start: banner out of the ghost bar for ${shown_ms} ms"
((shown_ms >= 2000)) || fail "banner hid again before the auto-hide delay: ${shown_ms} ms"
(($(banner_windows | wc -l) == 1)) || fail "more than one banner window: $(banner_windows)"
kill -0 "$velto_pid" || fail "the first banner ended"

# show and hide.
run_velto --show
((status == 0)) || fail "--show: status $status: $(cat "$work/run.log")"
wait_for 10 height_is 120 || fail "--show did not bring the banner out: $(banner_geometry)"
run_velto --hide
((status == 0)) || fail "--hide: status $status: $(cat "$work/run.log")"
wait_for 10 height_is 6 || fail "--hide did not send the banner to the ghost bar: $(banner_geometry)"

# next-task, from gapplication and from velto: what the global shortcut does.
gapplication action com.orbwright.velto next-task || fail "gapplication could not reach the banner"
wait_for 15 grep -qx '\[x\] Alpha' "$tasks" || fail "next-task from gapplication did not tick Alpha: $(cat "$tasks")"
wait_for 15 grep -q '"current_task": 1,' "$data_dir/state.json" || fail "next-task did not step on"
# On a task that is done already, it only steps on: pressed blind, it must
# never un-tick the user's record.
run_velto --next-task
((status == 0)) || fail "--next-task: status $status: $(cat "$work/run.log")"
wait_for 15 grep -q '"current_task": 2,' "$data_dir/state.json" || fail "--next-task did not step past Bravo"
[ "$(cat "$tasks")" = "$(printf '# Today\n[x] Alpha\n[x] Bravo\n[ ] Charlie')" ] ||
  fail "--next-task on a done task changed the file: $(cat "$tasks")"

# quit ends the banner cleanly; after it the actions find no one.
run_velto --quit
((status == 0)) || fail "--quit: status $status: $(cat "$work/run.log")"
wait_for 15 bash -c "! kill -0 $velto_pid 2>/dev/null" || fail "--quit did not end the banner"
wait "$velto_pid" && status=0 || status=$?
velto_pid=""
((status == 0)) || fail "banner quit with status $status"
run_velto --show
((status == 1)) || fail "--show with no banner: status $status"
grep -q "no banner is running" "$work/run.log" || fail "--show with no banner said: $(cat "$work/run.log")"

# Without a session bus: the banner runs, the lock file keeps a second one
# away, and the actions say why they cannot reach it.
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus
start_velto
wait_for 20 banner_fitted || fail "no bus: banner not shown: $(banner_geometry || echo unmapped)"
run_velto
((status == 0)) || fail "no bus: second start: status $status: $(cat "$work/run.log")"
grep -q "already running" "$work/run.log" || fail "no bus: second start said: $(cat "$work/run.log")"
(($(banner_windows | wc -l) == 1)) || fail "no bus: more than one banner window: $(banner_windows)"
run_velto --next-task
((status == 1)) || fail "no bus: --next-task: status $status"
grep -q "no session bus" "$work/run.log" || fail "no bus: --next-task said: $(cat "$work/run.log")"
# No address at all: velto starts no bus of its own (GLib would, for the X
# display) and tells the same.
unset DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR
run_velto --next-task
((status == 1)) || fail "no address: --next-task: status $status"
grep -q "no session bus" "$work/run.log" || fail "no address: --next-task said: $(cat "$work/run.log")"
