#!/usr/bin/env bash
# The banner on KDE Plasma 5.27's own compositor and portal. Native
# (layer-shell) by its own choice, at the top centre, see-through below the
# banner; GTK says nothing about the keyboard mode (KWin offers layer-shell
# 3, which has no on-demand focus); the global shortcut is bound through
# the real KDE portal and a press of it ticks the task; a second run with the
# same shortcut binds without opening the system settings; clicks on the
# see-through part reach what is below.
source "$(dirname "$0")/kwin-lib.sh"

tasks=$HOME/today.md
printf '# Today\n[ ] Alpha\n[ ] Bravo\n[ ] Charlie\n' >"$tasks"
write_state "$tasks"
start_kwin
start_session_velto

banner_w=$((screen_w * 35 / 100))
at_top_centre() {
  read -r w h x y < <(painted_box) && ((w == banner_w && x == (screen_w - banner_w) / 2 && y == 0 && h > 40 && h < 120))
}
wait_for 90 at_top_centre || fail "banner not at the top centre: $(painted_box) $(tail -3 "$work/velto.log")"
echo "banner painted at ${w}x${h}+${x}+${y}"
grep -q 'layer shell version' "$work/velto.log" && fail "GTK warned about the keyboard mode: $(grep 'layer shell' "$work/velto.log")"

# The shortcut, pressed on the keyboard: KDE's portal bound the stored one.
wait_for 30 grep -q 'member=CreateSession' "$work/portal-calls.log" || fail "velto never asked the portal for a session"
sleep 2
kwin_input keys leftmeta leftalt leftshift n
wait_for 20 grep -qx '\[x\] Alpha' "$tasks" || fail "the shortcut did not tick Alpha: $(cat "$tasks") $(tail -5 "$work/velto.log")"
first_binds=$(bind_calls)
echo "first run: $first_binds BindShortcuts"

# Keys after a click: the list's row menu opens with a right-click and Escape closes it.
# (The click itself lands on the banner: the drawn part takes the pointer.)
kwin_input click $((x + w - 49)) 54
list_open() { read -r _ lh _ _ < <(painted_box) && ((lh > 300)); }
wait_for 20 list_open || fail "the list did not open: $(painted_box)"
read -r _ list_h _ _ < <(painted_box)
kwin_input click $((x + 200)) 188 right
menu_open() { read -r _ mh _ _ < <(painted_box) && ((mh > list_h)); }
wait_for 15 menu_open || fail "the row menu did not open: $(painted_box)"
kwin_input keys esc
menu_closed() { read -r _ mh _ _ < <(painted_box) && ((mh == list_h)); }
wait_for 15 menu_closed || fail "Escape did not reach the banner after a click: $(painted_box)"
kwin_input click $((x + w - 49)) 54
wait_for 20 eval 'read -r _ lh _ _ < <(painted_box) && ((lh < 120))' || fail "the list did not fold"

# A second run with the same shortcut: bound again without a dialog.
stop_velto_in_session() { kill_tree "$velto_pid"; wait "$velto_pid" 2>/dev/null || true; velto_pid=""; }
stop_velto_in_session
kwin_input move 100 900  # no tooltip over the banner
start_session_velto
wait_for 90 at_top_centre || fail "banner not back after a restart: $(painted_box)"
sleep 3
(($(bind_calls) == first_binds)) || fail "the restart asked KDE's portal to bind again (it opens the system settings): $(bind_calls) calls"
# The banner starts again on Alpha, ticked by the first press: the shortcut
# never reopens a done task, it steps past it to Bravo.
kwin_input keys leftmeta leftalt leftshift n
on_bravo() { grep -q '"current_task": 1,' "$data_dir/state.json"; }
wait_for 20 on_bravo || fail "after the restart the shortcut did nothing: $(cat "$tasks") $(grep current_ "$data_dir/state.json")"
grep -qx '\[x\] Alpha' "$tasks" || fail "the shortcut reopened the done Alpha: $(cat "$tasks")"
