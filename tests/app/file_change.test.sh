#!/usr/bin/env bash
# An edit made by another program shows in the banner without any input: the
# page redraws on "file-changed", and the redrawn banner is exactly what a
# fresh start on the edited file shows (no ghost of the old text).
source "$(dirname "$0")/lib.sh"

tasks=$HOME/today.txt
printf '# Today\n[ ] Water the plants on the balcony and in the hall\n[ ] Call the bank\n' >"$tasks"
write_state "$tasks"

start_x
start_velto
wait_for 20 banner_fitted || fail "banner not shown: $(banner_geometry || echo unmapped)"
read -r w h x y < <(banner_geometry)
region="${w}x${h}+${x}+${y}"
wait_for_still_region "$region" "$work/before.png" || fail "banner never settled"

# Nothing changes on its own.
sleep 0.5
screenshot "$work/idle.png"
convert "$work/idle.png" -crop "$region" +repage "$work/idle-region.png"
[ "$(pixels_differing "$work/before.png" "$work/idle-region.png")" = 0 ] || fail "banner changed while idle"

# Another program rewrites the current task's line, shorter than before, in
# two writes 50 ms apart (a partial one first): the banner must end on the
# second, which the watcher reports at the end of its 300 ms window.
printf '# Today\n' >"$tasks"
sleep 0.05
printf '# Today\n[ ] Repot the fern\n[ ] Call the bank\n' >"$tasks"
wait_for 15 region_changed "$region" "$work/before.png" "$work/after.png" ||
  fail "banner did not redraw after the file changed"
wait_for_still_region "$region" "$work/after.png" || fail "banner never settled after the change"

# The same file drawn from scratch.
stop_velto
write_state "$tasks"
start_velto
wait_for 20 banner_fitted || fail "banner not shown on the second start"
wait_for_still_region "$region" "$work/fresh.png" || fail "banner never settled on the second start"
stale=$(pixels_differing_beyond_smoothing "$work/after.png" "$work/fresh.png")
((stale == 0)) || fail "redrawn banner differs from a fresh drawing in $stale pixels (stale paint)"
