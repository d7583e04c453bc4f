#!/usr/bin/env bash
# The window is taller than the banner it draws; the see-through rest of it
# lets clicks through to the window below, and keeps doing so when the window
# shrinks to the ghost bar and comes back. The pointer leaving the drawn
# banner for the see-through part counts as leaving: auto-hide starts.
source "$(dirname "$0")/banner-lib.sh"

tasks=$HOME/today.md
printf '# Today\n[ ] Alpha\n[ ] Bravo\n' >"$tasks"
write_autohide_state "$tasks"
sed -i 's/"autohide_delay": 0.5/"autohide_delay": 1/' "$data_dir/state.json"
start_x
# A window under the banner's whole area, mapped first so the banner is above it.
clicks=$work/clicks.txt
: >"$clicks"
/usr/bin/python3 "$(dirname "$0")/click_catcher.py" "$clicks" 0 0 "$screen_w" 600 >"$work/catcher.log" 2>&1 &
catcher_pid=$!
trap 'status=$?; kill $catcher_pid 2>/dev/null; (exit $status); cleanup' EXIT
wait_for 10 bash -c "xdotool search --name '^click-catcher$' >/dev/null" || fail "the window below did not appear"
start_velto
wait_for 20 banner_fitted || fail "banner not shown: $(banner_geometry || echo unmapped)"
read -r w h x y < <(banner_geometry)
wait_for_still_region "${w}x${h}+${x}+${y}" "$work/banner.png" || fail "banner never settled"

# Where the banner is drawn: rows whose middle pixel is not the window's below.
background=$(convert "$work/still-a.png" -format '%[pixel:p{5,300}]' info:)
drawn_rows=0
for row in $(seq 0 $((h - 1))); do
  [ "$(convert "$work/banner.png" -format "%[pixel:p{$((w / 2)),$row}]" info:)" = "$background" ] && break
  drawn_rows=$((row + 1))
done
echo "banner draws its top $drawn_rows of $h rows"
((drawn_rows > 20 && drawn_rows < h - 4)) || fail "cannot tell the drawn banner from the see-through part ($drawn_rows rows)"

click_at() { xdotool mousemove "$1" "$2" click 1; sleep 0.3; }
caught() { grep -c . "$clicks" || true; }

# A click on the see-through part, inside the window, reaches the window below.
below=$((y + h - 3))
click_at $((x + w / 2)) "$below"
wait_for 5 bash -c "grep -q '^$((x + w / 2)) $below\$' '$clicks'" ||
  fail "a click on the see-through part at y=$below did not reach the window below (caught: $(cat "$clicks"))"
# One on the drawn banner stays with the banner.
before=$(caught)
click_at $((x + 12)) $((y + drawn_rows / 2))
[ "$(caught)" = "$before" ] || fail "a click on the drawn banner went to the window below"

# Leaving the drawn banner for the see-through part is leaving: the ghost bar follows.
xdotool mousemove $((x + w / 2)) $((y + 10))
sleep 0.3
xdotool mousemove $((x + w / 2)) "$below"
wait_for 10 height_is 6 || fail "moving onto the see-through part did not start auto-hide: $(banner_geometry)"
# The ghost bar takes the pointer over all of it, and brings the banner back.
xdotool mousemove $((x + w - 20)) $((y + 2))
wait_for 10 height_is 120 || fail "the ghost bar did not bring the banner back: $(banner_geometry)"
# Back at full size, the see-through part lets clicks through again.
before=$(caught)
click_at $((x + w / 3)) "$below"
wait_for 5 bash -c "(( \$(grep -c . '$clicks') > $before ))" ||
  fail "after the ghost bar, a click on the see-through part did not reach the window below"
