#!/usr/bin/env bash
# The banner as a native Wayland client of a layer-shell compositor (headless
# sway, no XWayland): chosen by itself, it sits on the top edge of the chosen
# display, centred, painted and see-through; the list grows it; once clicked
# it takes keys; the global shortcut, bound through the desktop portal, ticks
# the task on disk; a fullscreen window stays under it.
source "$(dirname "$0")/sway-lib.sh"

tasks=$HOME/notes/today.md
mkdir -p "$(dirname "$tasks")"
printf '# Today\n[ ] Alpha\n[ ] Bravo\n[ ] Charlie\n' >"$tasks"
write_state "$tasks"
sed -i 's/"monitor_index": 0/"monitor_index": 1/' "$data_dir/state.json"

# The desktop's side of the portal: the key press that the portal bound.
press_bound_trigger="gdbus call --session --dest org.freedesktop.portal.Desktop \
--object-path /org/freedesktop/portal/desktop --method org.velto.FakePortal.Press"
start_sway "bindsym Mod4+Mod1+Shift+n exec $press_bound_trigger ALT+SHIFT+LOGO+n"
# No VELTO_BACKEND and no X server in the session: the banner that shows is
# a native one, by its own choice.
start_session_velto

# 35 % of the second display wide, centred on its top edge.
banner_w=$((second_w * 35 / 100))
at_top_centre() {
  read -r w h x y < <(painted_box) &&
    ((w == banner_w && x == screen_w + (second_w - banner_w) / 2 && y == 0 && h > 40))
}
wait_for 60 at_top_centre || fail "banner not at the top edge: $(painted_box) $(tail -3 "$work/velto.log")"
shot=$shots/box.png
echo "banner painted at ${w}x${h}+${x}+${y}"
# Painted: text and controls, not a flat fill.
(($(convert "$shot" -crop "${w}x${h}+${x}+${y}" +repage -format %k info:) > 20)) || fail "banner not painted"
# See-through: the rounded bottom corner shows the background, and so does
# everything below the banner (a window without alpha would show black).
corner=$(convert "$shot" -format '%[hex:p{'$x','$((h - 1))'}]' info:)
[ "${corner:0:6}" = "${background#\#}" ] || fail "the banner's corner is not see-through: #$corner"
bottom=$(convert "$shot" -crop "${w}x$((120 - h))+${x}+${h}" +repage -format %k info:)
[ "$bottom" = 1 ] || fail "the window below the painted banner is not see-through"

# ⛶ at the right end of the task line unfolds the list, and the window grows.
wl_click $((x + w - 49)) 54
list_open() { read -r _ lh _ ly < <(painted_box) && ((ly == 0 && lh > 300)); }
wait_for 15 list_open || fail "the list did not grow the banner: $(painted_box)"
echo "list open: $(painted_box)"

# Keyboard focus on demand: the clicked banner takes keys. A right-click on a
# row opens its menu below the list; Escape closes it again.
read -r _ list_h _ _ < <(painted_box)
menu_open() { read -r _ mh _ _ < <(painted_box) && ((mh > list_h)); }
menu_closed() { read -r _ mh _ _ < <(painted_box) && ((mh == list_h)); }
wl_click $((x + 200)) 188 right
wait_for 15 menu_open || fail "the row menu did not open: $(painted_box)"
# On a busy machine the first key may come before the page is ready for it.
closed=""
for _ in 1 2 3; do
  wl_keys -k Escape
  if wait_for 5 menu_closed; then closed=1; break; fi
done
[ -n "$closed" ] || fail "Escape did not reach the banner: $(painted_box)"

# The global shortcut, pressed on the keyboard: the portal got the stored
# accelerator as its trigger, and its press ticks the current task.
grep -q '"shortcut_next_task": "Cmd+Alt+Shift+N"' "$data_dir/state.json" || fail "state lost its shortcut"
wl_keys -M logo -M alt -M shift n -m shift -m alt -m logo
wait_for 15 grep -qx '\[x\] Alpha' "$tasks" || fail "the shortcut did not tick Alpha: $(cat "$tasks")"
wait_for 15 grep -q '"current_task": 1' "$data_dir/state.json" || fail "the cursor did not step to Bravo"
expected=$'# Today\n[x] Alpha\n[ ] Bravo\n[ ] Charlie'
[ "$(cat "$tasks")" = "$expected" ] || fail "task file damaged: $(cat "$tasks")"

# Always on top: a fullscreen window on the banner's display stays under it.
cover_display HEADLESS-2 '#cc2222'
covered() { [ "$(colour_at $((screen_w + 10)) $((second_h - 10)))" = CC2222 ]; }
wait_for 20 covered || fail "the covering window did not show: $(cat "$work/cover.log")"
banner_on_top() { [ "$(colour_at $((x + w / 2)) 30)" != CC2222 ] && [ "$(colour_at $((x + 2)) 2)" != CC2222 ]; }
banner_on_top || fail "a fullscreen window covers the banner"
