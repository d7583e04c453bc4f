#!/usr/bin/env bash
# A Wayland session whose compositor has no layer-shell (GNOME): the banner
# runs through X (here Xvfb) and places itself there, but its global shortcut
# goes through the desktop portal (a fake one on a private bus), since an X11
# grab would fire only while an XWayland window has the focus. The portal's
# press ticks the task on disk; the X11 keys do nothing.
source "$(dirname "$0")/lib.sh"
fake_portal=$(cd "$(dirname "$0")/../portal" && pwd)/fake_portal.py

tasks=$HOME/notes/today.md
mkdir -p "$(dirname "$tasks")"
printf '# Today\n[ ] Alpha\n[ ] Bravo\n[ ] Charlie\n' >"$tasks"
write_state "$tasks"

bus_pid="" portal_pid=""
stop_bus() {
  local pid
  for pid in $portal_pid $bus_pid; do kill "$pid" 2>/dev/null || true; done
  for pid in $portal_pid $bus_pid; do wait "$pid" 2>/dev/null || true; done
}
trap 'status=$?; stop_bus; (exit $status); cleanup' EXIT

export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/bus
dbus-daemon --session --nofork --address="$DBUS_SESSION_BUS_ADDRESS" >"$work/bus.log" 2>&1 &
bus_pid=$!
wait_for 10 test -S "$work/bus" || fail "the session bus did not start"
/usr/bin/python3 "$fake_portal" >"$work/portal.log" 2>&1 &
portal_pid=$!
wait_for 10 grep -q ready "$work/portal.log" || fail "the fake portal did not start"
portal() {
  gdbus call --session --dest org.freedesktop.portal.Desktop --object-path /org/freedesktop/portal/desktop \
    --method "org.velto.FakePortal.$1" "${@:2}"
}

start_x
# The session is Wayland; its compositor, absent here, offers no layer-shell.
WAYLAND_DISPLAY=wayland-velto-test-absent start_velto
wait_for 20 banner_fitted || fail "banner not placed through X: $(banner_geometry || echo unmapped)"

# The stored shortcut went to the portal as its preferred trigger.
trigger_bound() { portal State | grep -qF '"preferred_trigger": "ALT+SHIFT+LOGO+n"'; }
wait_for 10 trigger_bound || fail "the portal was not asked for the shortcut: $(portal State)"

# No X11 grab: the keys pressed in X reach no one.
xdotool key super+alt+shift+n
sleep 1.5
grep -qx '\[ \] Alpha' "$tasks" || fail "an X11 grab acted on a Wayland session: $(cat "$tasks")"

[ "$(portal Press ALT+SHIFT+LOGO+n)" = "(uint32 1,)" ] || fail "the portal has no shortcut bound to the trigger"
wait_for 15 grep -qx '\[x\] Alpha' "$tasks" || fail "the portal's press did not tick Alpha: $(cat "$tasks")"
wait_for 15 grep -q '"current_task": 1' "$data_dir/state.json" || fail "the cursor did not step to Bravo"
expected=$'# Today\n[x] Alpha\n[ ] Bravo\n[ ] Charlie'
[ "$(cat "$tasks")" = "$expected" ] || fail "task file damaged: $(cat "$tasks")"
