#!/usr/bin/env bash
# Auto-hide in the real window: the pointer leaving the banner shrinks the
# window to the 6 px ghost bar after the delay and the fade; the pointer
# reaching the ghost bar brings the banner back; a pinned banner stays.
source "$(dirname "$0")/lib.sh"

tasks=$HOME/today.md
printf '# Today\n[ ] Alpha\n[ ] Bravo\n' >"$tasks"
write_state "$tasks"
# Auto-hide on, unpinned, half a second.
sed -i 's/"auto_hide": false/"auto_hide": true/; s/"pinned": true/"pinned": false/' "$data_dir/state.json"

height() { banner_geometry | awk '{print $2}'; }
height_is() { [ "$(height)" = "$1" ]; }

start_x
start_velto
wait_for 20 banner_fitted || fail "banner not shown: $(banner_geometry || echo unmapped)"
read -r w h x y < <(banner_geometry)

# In, then out: the window keeps its height for the delay and the fade at least.
xdotool mousemove $((x + w / 2)) 30
sleep 0.5
left=$(date +%s%N)
xdotool mousemove $((x + w / 2)) 600
wait_for 10 height_is 6 || fail "window did not shrink to the ghost bar: $(banner_geometry)"
elapsed_ms=$((($(date +%s%N) - left) / 1000000))
((elapsed_ms >= 700)) || fail "shrank after ${elapsed_ms} ms, before the 0.5 s delay and the 0.3 s fade"
read -r gw gh gx gy < <(banner_geometry)
[ "$gw $gx $gy" = "$w $x $y" ] || fail "ghost bar moved or changed width: $gw $gx $gy, was $w $x $y"

# The pointer on the ghost bar brings the banner back.
xdotool mousemove $((x + w / 2)) 2
wait_for 10 height_is 120 || fail "banner did not come back from the ghost bar: $(banner_geometry)"

# And it hides again on the next leave.
xdotool mousemove $((x + w / 2)) 600
wait_for 10 height_is 6 || fail "banner did not hide a second time: $(banner_geometry)"
