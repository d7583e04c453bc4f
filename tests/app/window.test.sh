#!/usr/bin/env bash
# First start without a task file: the starter file is seeded and shown, the
# old default shortcut is migrated, the banner appears fitted to the top
# edge, undecorated and kept above, not taking the focus, paints its strip and leaves the rest of
# the window see-through; a second start leaves it alone; Ctrl+Q quits.
source "$(dirname "$0")/lib.sh"

write_state "" "Ctrl+Alt+Shift+N"
start_x
start_velto
wait_for 20 banner_fitted || fail "banner not fitted to the top edge: $(banner_geometry || echo unmapped)"

[ -f "$data_dir/tasks.txt" ] || fail "starter tasks.txt not seeded"
cmp -s "$data_dir/tasks.txt" "$build/bin/resources/tasks.txt" || fail "seeded tasks.txt differs from the resource"
grep -q '"shortcut_next_task": "Cmd+Alt+Shift+N"' "$data_dir/state.json" || fail "shortcut in state.json not migrated"

id=$(banner_window)
props=$(xprop -id "$id")
# Motif hints: flags 0x2 (decorations given), decorations 0 (none).
grep -q '_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x2, 0x0' <<<"$props" || fail "window asks for decorations: $(grep MOTIF <<<"$props")"
grep -q '_NET_WM_STATE_ABOVE' <<<"$props" || fail "window not kept above"
grep -q '_NET_WM_WINDOW_TYPE_NORMAL' <<<"$props" || fail "not a normal window"
grep -q 'program specified maximum size' <<<"$props" || fail "window resizable by the user"
[ "$(xwininfo -id "$id" | awk '/Depth:/ {print $2}')" = 32 ] || fail "window has no alpha channel (ARGB visual)"
# It does not take the focus from the work when it appears: a user time of 0
# tells the window manager so (KWin hands focus to a new window otherwise).
grep -q '_NET_WM_USER_TIME(CARDINAL) = 0$' <<<"$props" || fail "window takes the focus when mapped: $(grep USER_TIME <<<"$props")"

# Painted versus see-through: the window's area compared with the same area
# of the bare desktop (the compositor's root colour, sampled beside it).
read -r w h x y < <(banner_geometry)
wait_for_still_region "${w}x${h}+${x}+${y}" "$work/banner.png" || fail "banner never settled"
background=$(convert "$work/still-a.png" -format '%[pixel:p{5,5}]' info:)
convert -size "${w}x${h}" "xc:$background" "$work/desktop.png"
painted=$(pixels_differing "$work/banner.png" "$work/desktop.png")
total=$((w * h))
echo "banner ${w}x${h}+${x}+${y}: $painted of $total pixels painted"
((painted > total / 10)) || fail "banner paints almost nothing ($painted of $total pixels)"
((painted < total)) || fail "no transparent pixel: the whole window is painted over the desktop"
# The corners of the window are outside the banner's rounded strip.
corner=$(convert "$work/banner.png" -format "%[pixel:p{0,$((h - 1))}]" info:)
[ "$corner" = "$background" ] || fail "bottom-left corner shows $corner, not the desktop's $background"

# A second start leaves the running banner alone and ends at once.
"$velto_bin" >"$work/second.log" 2>&1 || fail "second start failed: $(cat "$work/second.log")"
grep -q "already running" "$work/second.log" || fail "second start did not say the banner runs: $(cat "$work/second.log")"
(($(banner_windows | wc -l) == 1)) || fail "more than one banner window: $(banner_windows)"

# Ctrl+Q is the application's Quit.
xdotool windowfocus --sync "$id"
xdotool key ctrl+q
wait_for 15 bash -c "! kill -0 $velto_pid 2>/dev/null" || fail "Ctrl+Q did not quit"
wait "$velto_pid" && status=0 || status=$?
velto_pid=""
((status == 0)) || fail "quit with status $status"
