#!/usr/bin/env bash
# What a screen reader finds: the banner on a private accessibility bus, read
# and driven through AT-SPI by screen_reader.py (tick box names, heading and
# counter, expanded and pressed states, the announcement of a step, Tab
# going round, the row menu from Shift+F10, a grown menu's structure). Then
# the keyboard brings a faded banner back, as the pointer does.
if [ -z "${VELTO_A11Y_SESSION:-}" ]; then
  # A session bus of its own, for the accessibility bus to hang from.
  VELTO_A11Y_SESSION=1 exec dbus-run-session --config-file="$(dirname "$0")/a11y-session.conf" -- bash "$0" "$@" \
    2> >(grep -v 'Failed to set fd limit' >&2)
fi
session_bus=$DBUS_SESSION_BUS_ADDRESS
source "$(dirname "$0")/lib.sh"
export DBUS_SESSION_BUS_ADDRESS=$session_bus
unset NO_AT_BRIDGE

tasks=$HOME/today.md
{
  printf '# Today\n[ ] Buy milk\n[ ] Buy eggs\n[ ] Call the plumber\n# Later\n'
  for i in $(seq 1 20); do echo "* Note $i"; done
} >"$tasks"
write_state "$tasks"
# Not pinned, so auto-hide can fade the banner at the end; a slow cadence, so
# auto-scroll takes no step while it is tried.
sed -i -e 's/"pinned": true/"pinned": false/' -e 's/"auto_hide": false/"auto_hide": true/' \
  -e 's/"autohide_delay": 0.5/"autohide_delay": 0/' -e 's/"autoscroll_value": 0.5/"autoscroll_value": 5/' \
  "$data_dir/state.json"

start_x
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/a11y.log" 2>&1 &
a11y_pid=$!
trap 'status=$?; kill "$a11y_pid" 2>/dev/null; (exit $status); cleanup' EXIT
sleep 0.5
start_velto
wait_for 20 banner_fitted || fail "banner not shown: $(banner_geometry || echo unmapped)"
read -r w h x y < <(banner_geometry)
id=$(banner_window)
xdotool windowfocus --sync "$id"

read_checks=0
/usr/bin/python3 "$(dirname "$0")/screen_reader.py" $((x + 200)) $((y + 470)) || read_checks=$?

# Focus after the fade: the pointer comes and goes, the banner fades to the
# ghost bar; a Tab into it brings it back, as the pointer would.
height() { banner_geometry 2>/dev/null | cut -d' ' -f2; }
height_is() { [ "$(height)" = "$1" ]; }
# The pointer was left below the list, so the banner may have faded as the
# list closed: bring it back first.
xdotool mousemove --sync $((x + w / 2)) $((y + 40))
wait_for 10 height_is "$h" || fail "the list did not close: $(banner_geometry)"
sleep 0.3
xdotool mousemove --sync $((x + w / 2)) $((y + 600))
wait_for 10 height_is 6 || fail "the banner did not fade to the ghost bar: $(banner_geometry)"
xdotool windowfocus --sync "$id"
xdotool key Tab
wait_for 10 height_is "$h" || fail "Tab into the faded banner did not bring it back: $(banner_geometry)"
((read_checks == 0)) || fail "screen reader checks (above)"
echo "ok: screen reader"
