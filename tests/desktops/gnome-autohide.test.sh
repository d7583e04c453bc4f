#!/usr/bin/env bash
# Auto-hide on GNOME 43, where the banner runs through XWayland: the pointer
# leaving it for the desktop or the top bar (no X window, so XWayland alone
# knows) fades it to the ghost bar, and the pointer on the ghost bar brings
# it back; faded, it shows nothing. The Shell keeps the window under its top
# bar, so the top edge is the bar's: the pointer pushed up there from the
# desktop, as to any ghost bar, meets the ghost bar on its way and brings the
# banner back.
source "$(dirname "$0")/gnome-lib.sh"

tasks=$HOME/today.md
printf '# Today\n[ ] Alpha\n[ ] Bravo\n' >"$tasks"
write_state "$tasks"
sed -i 's/"auto_hide": false/"auto_hide": true/; s/"pinned": true/"pinned": false/' "$data_dir/state.json"
start_gnome
start_session_velto
height_is() { [ "$(banner_geometry | awk '{print $2}')" = "$1" ]; }
wait_for 90 height_is 120 || fail "no banner on GNOME's XWayland: $(banner_geometry) $(tail -5 "$work/velto.log")"
read -r w h x y < <(banner_geometry)
echo "banner at ${w}x${h}+${x}+${y}"
mid=$((x + w / 2)) ghost=32
sleep 1
# A fresh XWayland lets the first pointer visit of its session leave
# unreported, whatever the window: one visit first, then the checks.
gnome_pointer "$mid,$((y + 40))" "$((mid + 5)),$((y + 45))" "$mid,600"
sleep 1.5
gnome_pointer "$mid,$((y + 2))" "$mid,$((y + 40))"
wait_for 10 height_is 120 || fail "the banner did not come back after the first visit: $(banner_geometry)"

# Over the banner, then onto the desktop; back on the ghost bar, then onto the top bar.
gnome_pointer "$mid,$((y + 40))" "$((mid + 5)),$((y + 45))" "$((mid + 10)),$((y + 50))"
sleep 1.5
height_is 120 || fail "the banner hid with the pointer on it: $(banner_geometry)"
gnome_pointer "$mid,600"
wait_for 10 height_is $ghost || fail "the pointer went onto the desktop and the banner stayed: $(banner_geometry)"
# The ghost bar shows nothing: its pixels are the desktop's below it.
sleep 0.5
shot=$(gnome_shot ghost) || fail "no screenshot"
convert "$shot" -crop "${w}x${ghost}+${x}+${y}" +repage "$shots/ghost-bar.png"
convert "$shot" -crop "${w}x${ghost}+${x}+$((y + 300))" +repage "$shots/desktop.png"
differ=$(compare -metric AE "$shots/ghost-bar.png" "$shots/desktop.png" null: 2>&1 || true)
((differ == 0)) || fail "the faded ghost bar shows $differ pixels of the banner"
gnome_pointer "$mid,$((y + 2))" "$((mid + 5)),$((y + 3))"
wait_for 10 height_is 120 || fail "the ghost bar did not bring the banner back: $(banner_geometry)"
gnome_pointer "$((mid + 5)),$((y + 40))" "$((mid + 5)),10"
wait_for 10 height_is $ghost || fail "the pointer went onto the top bar and the banner stayed: $(banner_geometry)"

# Pushed up to the top edge from the desktop, at a brisk pace.
gnome_pointer "$mid,600"
wait_for 10 height_is $ghost || fail "the banner did not hide: $(banner_geometry)"
path=()
for ((at = 600; at >= 0; at -= 16)); do path+=("$mid,$at"); done
gnome_pointer "${path[@]}" "$mid,0"
wait_for 5 height_is 120 || fail "the pointer pushed to the top edge did not bring the banner back: $(banner_geometry)"
