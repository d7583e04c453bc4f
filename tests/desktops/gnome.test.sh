#!/usr/bin/env bash
# The banner on GNOME 43: no layer-shell, so it runs through XWayland; the
# portal there has no GlobalShortcuts, and the banner says so at start, in
# plain words that name the way that works, with no tag of the page's console.
source "$(dirname "$0")/gnome-lib.sh"

tasks=$HOME/today.md
printf '# Today\n[ ] Alpha\n[ ] Bravo\n' >"$tasks"
write_state "$tasks"
start_gnome
start_session_velto
banner_up() { in_session xdotool search --onlyvisible --classname '^velto$' >/dev/null 2>&1; }
wait_for 90 banner_up || fail "no banner window on GNOME's XWayland: $(tail -5 "$work/velto.log")"
said="velto: the shortcut Cmd+Alt+Shift+N is not available on this desktop: bind \`velto --next-task\` in the keyboard settings"
wait_for 20 grep -qxF "$said" "$work/velto.log" || fail "nothing said about the shortcut at start: $(cat "$work/velto.log")"
(($(grep -c 'shortcut' "$work/velto.log") == 1)) || fail "the shortcut is named more than once: $(cat "$work/velto.log")"
grep -q 'lumen-strip\|GDBus.Error' "$work/velto.log" && fail "an internal tag or a D-Bus error reached the user: $(cat "$work/velto.log")"
true
