#!/usr/bin/env bash
# The mouse wheel over the banner in the real web view: one notch steps to the
# next task, one more steps again, and a notch up steps back.
source "$(dirname "$0")/banner-lib.sh"

tasks=$HOME/wheel.md
printf '# Week\n[ ] Alpha\n[ ] Bravo\n[ ] Charlie\n' >"$tasks"
write_state "$tasks"
cursor_is() { grep -q "\"current_task\": $1," "$data_dir/state.json"; }
start_x
start_velto
# A loaded machine may take long to show the first page.
wait_for 60 banner_fitted || fail "banner not shown: $(banner_geometry || echo unmapped)"
read -r w h x y < <(banner_geometry)
# The page attaches its handlers once it has drawn.
wait_for_still_region "${w}x${h}+${x}+${y}" "$work/banner.png" 40 || fail "banner never drawn"
sleep 1

notch() { xdotool mousemove --sync $((x + w / 2)) $((y + 60)) click "$1"; }
notch 5
wait_for 10 cursor_is 1 || fail "one notch down did not step to Bravo"
sleep 0.6 # the roll
notch 5
wait_for 10 cursor_is 2 || fail "a second notch down did not step to Charlie"
sleep 0.6
notch 4
wait_for 10 cursor_is 1 || fail "a notch up did not step back to Bravo"
sleep 0.6
cursor_is 1 || fail "the cursor moved on by itself: $(grep current_task "$data_dir/state.json")"
