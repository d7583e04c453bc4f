#!/usr/bin/env bash
# The global shortcut from the ghost bar: the banner comes back, ticks the
# current action task, steps on, and hides again. A bullet is stepped past
# without a change to its line.
source "$(dirname "$0")/banner-lib.sh"

tasks=$HOME/notes/week.md
mkdir -p "$(dirname "$tasks")"
printf '# Week\n[ ] Alpha\n* a passing note\n[ ] Bravo\n' >"$tasks"
write_autohide_state "$tasks"
cursor_is() { grep -q "\"current_task\": $1," "$data_dir/state.json"; }
start_banner

# Send the banner to the ghost bar.
pointer_in
sleep 0.5
pointer_out
wait_for 10 height_is 6 || fail "banner did not reach the ghost bar: $(banner_geometry)"

# The default shortcut, Cmd+Alt+Shift+N, is grabbed as Super+Alt+Shift+N.
xdotool key super+alt+shift+n
wait_for 15 height_is 120 || fail "the shortcut did not bring the banner back: $(banner_geometry)"
wait_for 15 grep -qx '\[x\] Alpha' "$tasks" || fail "the shortcut did not tick Alpha: $(cat "$tasks")"
wait_for 15 cursor_is 1 || fail "the cursor did not step to the note"
wait_for 10 height_is 6 || fail "the banner did not hide again after the shortcut: $(banner_geometry)"

# On the bullet: no tick, only a step.
xdotool key super+alt+shift+n
wait_for 15 cursor_is 2 || fail "the cursor did not step past the note"
sleep 0.5
expected=$'# Week\n[x] Alpha\n* a passing note\n[ ] Bravo'
[ "$(cat "$tasks")" = "$expected" ] || fail "task file not as expected: $(cat "$tasks")"
wait_for 10 height_is 6 || fail "the banner did not hide again: $(banner_geometry)"
