#!/usr/bin/env bash
# Auto-hide in the real window: the pointer leaving the banner shrinks the
# window to the 6 px ghost bar after the delay and the fade; the pointer
# reaching the ghost bar brings the banner back.
source "$(dirname "$0")/banner-lib.sh"

tasks=$HOME/today.md
printf '# Today\n[ ] Alpha\n[ ] Bravo\n' >"$tasks"
write_autohide_state "$tasks"
start_banner

# In, then out: the window keeps its height for the delay and the fade at least.
pointer_in
sleep 0.5
left=$(date +%s%N)
pointer_out
wait_for 10 height_is 6 || fail "window did not shrink to the ghost bar: $(banner_geometry)"
elapsed_ms=$((($(date +%s%N) - left) / 1000000))
((elapsed_ms >= 700)) || fail "shrank after ${elapsed_ms} ms, before the 0.5 s delay and the 0.3 s fade"
read -r gw gh gx gy < <(banner_geometry)
[ "$gw $gx $gy" = "$w $x $y" ] || fail "ghost bar moved or changed width: $gw $gx $gy, was $w $x $y"

# The pointer on the ghost bar brings the banner back.
pointer_in 2
wait_for 10 height_is 120 || fail "banner did not come back from the ghost bar: $(banner_geometry)"

# And it hides again on the next leave.
pointer_out
wait_for 10 height_is 6 || fail "banner did not hide a second time: $(banner_geometry)"
