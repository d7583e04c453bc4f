#!/usr/bin/env bash
# On a 10,000-line file, each action sends the page the document once: a
# click on the tick box is answered by the toggle alone (the watcher knows
# velto's own write and stays silent), the step to the next task by the
# navigation alone, and an outside append by one "file-changed" and one
# re-read (the throttle's trailing event finds the file as it was read).
# Each of those replies carries only what changed: the page has the rest.
# Trips are counted at the bridge, from its debug lines. Afterwards the file
# holds the tick, and the banner is what a fresh start on that file shows.
source "$(dirname "$0")/lib.sh"

tasks=$HOME/big.txt
awk 'BEGIN { s = 0
  for (n = 0; n < 10000; ) {
    print "# Section " s; n++
    for (t = 0; t < 20 && n < 10000; t++) { print "[ ] Task " s "." t " with a few more words"; n++ }
    s++
  }
}' >"$tasks"
[ "$(wc -l <"$tasks")" = 10000 ] || fail "the file is not 10,000 lines"
write_state "$tasks"

# The bridge's debug lines go to standard output: line by line, so each is
# in the log by the time it is counted.
export G_MESSAGES_DEBUG=velto-bridge
start_velto() {
  stdbuf -oL "$velto_bin" >"$work/velto.log" 2>&1 &
  velto_pid=$!
}
start_x
start_velto
wait_for 60 banner_fitted || fail "banner not shown: $(banner_geometry || echo unmapped)"
read -r w h x y < <(banner_geometry)
region="${w}x${h}+${x}+${y}"
wait_for_still_region "$region" "$work/start.png" 60 || fail "banner never settled"

# The bridge's lines since `$1` (a line count of the log), naming `$2`.
trips_since() { tail -n +"$(($1 + 1))" "$work/velto.log" | grep -c "velto-bridge.*$2" || true; }
log_mark() { wc -l <"$work/velto.log"; }
# The size in bytes of the largest reply since `$1`.
largest_reply_since() {
  tail -n +"$(($1 + 1))" "$work/velto.log" | awk '/velto-bridge.*reply / {if ($NF > m) m = $NF} END {print m + 0}'
}
cursor_is() { grep -q "\"current_task\": $1," "$data_dir/state.json"; }

mark=$(log_mark)
xdotool mousemove --sync $((x + 45)) $((y + 53)) click 1
wait_for 30 grep -qx '\[x\] Task 0.0 with a few more words' "$tasks" || fail "the click did not tick line 1: $(sed -n 2p "$tasks")"
wait_for 30 cursor_is 1 || fail "the banner did not step on after the tick"
wait_for_still_region "$region" "$work/ticked.png" 30 || fail "banner never settled after the tick"
sleep 1  # a watcher event for the write would have come by now
toggles=$(trips_since "$mark" 'reply cmd_toggle_task ')
steps=$(trips_since "$mark" 'reply cmd_navigate_task ')
rereads=$(trips_since "$mark" 'reply cmd_parse_tasks ')
events=$(trips_since "$mark" 'event file-changed')
[ "$toggles $steps $rereads $events" = "1 1 0 0" ] ||
  fail "tick and step: $toggles toggle, $steps step, $rereads re-read and $events file-changed sent (want 1 1 0 0)"
# The page holds the document already: the toggle's reply is the ticked task
# alone, the step's says "unchanged" (the whole document is some 600 kB).
biggest=$(largest_reply_since "$mark")
((biggest < 4096)) || fail "tick and step: a reply of $biggest bytes (want the change alone)"

# Another program appends a task: one event, one re-read.
mark=$(log_mark)
printf '[ ] Appended from outside\n' >>"$tasks"
reread() { (($(trips_since "$mark" 'reply cmd_parse_tasks ') >= 1)); }
wait_for 30 reread || fail "the append was not re-read"
sleep 1.5  # past the throttle's window and its trailing event
rereads=$(trips_since "$mark" 'reply cmd_parse_tasks ')
events=$(trips_since "$mark" 'event file-changed')
[ "$rereads $events" = "1 1" ] || fail "append: $rereads re-reads and $events file-changed sent (want 1 1)"
biggest=$(largest_reply_since "$mark")
((biggest < 4096)) || fail "append: a reply of $biggest bytes (want the appended task alone)"

# The banner shows what the file says: back on the ticked task (a fresh
# start opens on the first one), it draws what a fresh start on the file does.
xdotool mousemove --sync $((x + w / 2)) $((y + 30))
for _ in 1 2 3; do
  xdotool click 4
  wait_for 10 cursor_is 0 && break
done
cursor_is 0 || fail "the wheel did not step back to the ticked task"
wait_for_still_region "$region" "$work/appended.png" 30 || fail "banner never settled after the append"
stop_velto
start_velto
wait_for 60 banner_fitted || fail "banner not shown on the second start"
wait_for_still_region "$region" "$work/fresh.png" 60 || fail "banner never settled on the second start"
stale=$(pixels_differing_beyond_smoothing "$work/appended.png" "$work/fresh.png")
((stale == 0)) || fail "the banner differs from a fresh drawing of the file in $stale pixels"
