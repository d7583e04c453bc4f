#!/usr/bin/env bash
# The global shortcut (the default, Cmd+Alt+Shift+N, grabbed as
# Super+Alt+Shift+N) ticks the banner's task in the file and steps on; a held
# shortcut counts once; two quick presses tick two tasks.
source "$(dirname "$0")/lib.sh"

tasks=$HOME/notes/today.md
mkdir -p "$(dirname "$tasks")"
printf '# Today\n[ ] Alpha\n[ ] Bravo\n[ ] Charlie\n[ ] Delta\n' >"$tasks"
write_state "$tasks"

start_x
start_velto
wait_for 20 banner_fitted || fail "banner not shown: $(banner_geometry || echo unmapped)"

xdotool key super+alt+shift+n
wait_for 15 grep -qx '\[x\] Alpha' "$tasks" || fail "shortcut did not tick the first task: $(cat "$tasks")"
wait_for 15 grep -q '"current_task": 1' "$data_dir/state.json" || fail "cursor did not move to the second task"
# The user sees the next task before pressing again.
read -r w h x y < <(banner_geometry)
wait_for_still_region "${w}x${h}+${x}+${y}" "$work/next.png" || fail "banner never settled on the next task"

# Held for a second: the keyboard repeats the press; the banner acts once.
xdotool keydown super+alt+shift+n
sleep 1
xdotool keyup super+alt+shift+n
wait_for 15 grep -qx '\[x\] Bravo' "$tasks" || fail "second press did not tick the second task: $(tr "\n" " " <"$tasks")"
sleep 1
grep -qx '\[ \] Charlie' "$tasks" || fail "a held shortcut acted more than once: $(cat "$tasks")"

expected=$'# Today\n[x] Alpha\n[x] Bravo\n[ ] Charlie\n[ ] Delta'
[ "$(cat "$tasks")" = "$expected" ] || fail "task file damaged: $(cat "$tasks")"

# Two quick presses, the second while the first is still at work: each ticks
# its own task; the second never reopens the one the first ticked.
wait_for 5 grep -q '"current_task": 2' "$data_dir/state.json" || fail "cursor did not reach Charlie"
read -r w h x y < <(banner_geometry)
wait_for_still_region "${w}x${h}+${x}+${y}" "$work/charlie.png" || fail "banner never settled on Charlie"
xdotool key --delay 0 super+alt+shift+n super+alt+shift+n
wait_for 5 grep -qx '\[x\] Delta' "$tasks" || fail "second quick press did not tick Delta: $(tr "\n" " " <"$tasks")"
expected=$'# Today\n[x] Alpha\n[x] Bravo\n[x] Charlie\n[x] Delta'
[ "$(cat "$tasks")" = "$expected" ] || fail "quick presses ticked the wrong tasks: $(tr "\n" " " <"$tasks")"
