#!/usr/bin/env bash
# Keys the page leaves alone (a letter, Escape) are handled once and then
# forgotten: the banner is as idle after them as before, and a right-click
# menu opens and stays open. The page still sees keys first: the shortcut
# recorder takes Ctrl+Q as keys, and otherwise Ctrl+Q quits.
source "$(dirname "$0")/lib.sh"

tasks=$HOME/today.md
printf '# Today\n[ ] Alpha\n[ ] Bravo\n' >"$tasks"
write_state "$tasks"
start_x
start_velto
wait_for 20 banner_fitted || fail "banner not shown: $(banner_geometry || echo unmapped)"
read -r w h x y < <(banner_geometry)
id=$(banner_window)
sleep 3 # start-up and first paint settle

# CPU clock ticks (utime + stime) of velto and its WebKit helpers.
tree_ticks() {
  local pid f total=0
  for pid in $velto_pid $(pgrep -P "$velto_pid"); do
    read -r -a f <"/proc/$pid/stat" 2>/dev/null || continue
    total=$((total + f[13] + f[14]))
  done
  echo "$total"
}
# Ticks the tree uses in `seconds` of doing nothing.
ticks_over() {
  local before after
  before=$(tree_ticks)
  sleep "$1"
  after=$(tree_ticks)
  echo $((after - before))
}

window=4
idle=$(ticks_over "$window")
xdotool windowfocus --sync "$id"
xdotool key a
xdotool key Escape
sleep 1 # the page's own handling of the two keys
after_keys=$(ticks_over "$window")
hz=$(getconf CLK_TCK)
echo "ticks ($hz a second) in ${window}s: idle $idle, after a and Escape $after_keys"
# Twice the idle figure, plus a quarter second of slack for a busy machine;
# a key bouncing between window and page burns a core's worth.
((after_keys <= 2 * idle + hz / 4)) || fail "busy after two key presses: $after_keys ticks against $idle idle"

# The banner's right-click menu grows the window below the 120 px strip, and
# stays until it is closed.
height() { banner_geometry 2>/dev/null | cut -d' ' -f2; }
height_over() { local now; now=$(height); [ -n "$now" ] && ((now > $1)); }
xdotool mousemove --sync $((x + w / 2)) $((y + 54)) click 3
wait_for 10 height_over "$h" || fail "right-click menu did not open: $(banner_geometry)"
sleep 1.5
height_over "$h" || fail "right-click menu closed by itself: $(banner_geometry)"
xdotool key Escape
wait_for 10 bash -c "[ \"\$(xwininfo -id $id | awk '/^  Height/ {print \$NF}')\" = $h ]" ||
  fail "Escape did not close the menu: $(banner_geometry)"

# Settings, scrolled to its end, where Record sits at the right.
xdotool mousemove --sync $((x + w - 95)) 23 click 1
wait_for 10 height_over "$h" || fail "settings did not open: $(banner_geometry)"
sleep 1 # the unfold
xdotool mousemove --sync $((x + w / 2)) 300
for _ in $(seq 10); do xdotool click 5; sleep 0.1; done
sleep 1
xdotool mousemove --sync $((x + w - 48)) 283 click 1
sleep 0.5
xdotool key ctrl+q
wait_for 10 grep -q '"shortcut_next_task": "Ctrl+Q"' "$data_dir/state.json" ||
  fail "recorder did not take Ctrl+Q: $(grep shortcut_next_task "$data_dir/state.json")"
sleep 0.5
kill -0 "$velto_pid" 2>/dev/null || fail "Ctrl+Q quit while the recorder had it"
# Ctrl+Q is now grabbed for the whole display; record another shortcut so
# it comes back to the window.
xdotool mousemove --sync $((x + w - 48)) 283 click 1
sleep 0.5
xdotool key ctrl+alt+shift+m
wait_for 10 grep -q '"shortcut_next_task": "Ctrl+Alt+Shift+M"' "$data_dir/state.json" ||
  fail "recorder did not take the second shortcut: $(grep shortcut_next_task "$data_dir/state.json")"

xdotool key ctrl+q
wait_for 15 bash -c "! kill -0 $velto_pid 2>/dev/null" || fail "Ctrl+Q did not quit"
wait "$velto_pid" && status=0 || status=$?
velto_pid=""
((status == 0)) || fail "quit with status $status"
