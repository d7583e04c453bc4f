# The real app as a native Wayland client: a headless sway with two displays
# on a solid background, a private session bus with the fake desktop portal, the banner,
# grim screenshots and wtype keys. Source it instead of lib.sh.
source "$(dirname "${BASH_SOURCE[0]}")/session-lib.sh"

for tool in sway grim wtype dbus-daemon; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/deps.sh"
done
fake_portal=$here/../portal/fake_portal.py
background='#336699'
# A second display right of the first, smaller.
second_w=1280 second_h=720
sway_pid="" bus_pid="" portal_pid="" cover_pid=""

stop_session() {
  local pid
  for pid in $cover_pid $velto_pid $portal_pid $bus_pid $sway_pid; do kill_tree "$pid"; done
  for pid in $cover_pid $velto_pid $portal_pid $bus_pid $sway_pid; do wait "$pid" 2>/dev/null || true; done
  cover_pid="" velto_pid="" sway_pid="" bus_pid="" portal_pid=""
}
trap 'status=$?; stop_session; (exit $status); cleanup' EXIT

# Starts sway with `$1` as extra configuration (key bindings), the bus and the fake portal.
start_sway() {
  start_session_bus
  in_session /usr/bin/python3 "$fake_portal" >"$work/portal.log" 2>&1 &
  portal_pid=$!
  wait_for 10 grep -q ready "$work/portal.log" || fail "the fake portal did not start: $(cat "$work/portal.log")"

  cat >"$work/sway.conf" <<CONF
output HEADLESS-1 resolution ${screen_w}x${screen_h} position 0 0 bg $background solid_color
output HEADLESS-2 resolution ${second_w}x${second_h} position $screen_w 0 bg $background solid_color
xwayland disable
$1
CONF
  chmod 644 "$work/sway.conf"
  in_session WLR_BACKENDS=headless WLR_HEADLESS_OUTPUTS=2 WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
  sway_pid=$!
  wait_for 10 compgen -G "$runtime/wayland-*[0-9]" >/dev/null || fail "sway did not start: $(tail -5 "$work/sway.log")"
  wayland_display=$(basename "$(compgen -G "$runtime/wayland-*[0-9]" | head -n 1)")
  swaysock=$(compgen -G "$runtime/sway-ipc.*.sock" | head -n 1)
}


wl_screenshot() { in_session grim "$shots/$1.png" && echo "$shots/$1.png"; }
wl_keys() { in_session wtype "$@"; }
# A click at (x, y) of the desktop, left or right ($3).
wl_click() {
  in_session /usr/bin/python3 "$here/wl_click.py" "$1" "$2" $((screen_w + second_w)) "$screen_h" "${3:-left}"
}

# "W H X Y" of what is painted over the solid background.
painted_box() {
  local shot
  shot=$(wl_screenshot box) || return 1
  convert "$shot" -fuzz 1% -transparent "$background" -trim -format '%w %h %X %Y\n' info: 2>/dev/null | tr -d '+'
}

# Covers display `$1` (a sway output name) with a fullscreen window of colour `$2`.
cover_display() {
  in_session SWAYSOCK="$swaysock" swaymsg focus output "$1" >/dev/null
  in_session GDK_BACKEND=wayland /usr/bin/python3 -c '
import sys, gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gtk, Gdk
window = Gtk.Window(title="cover")
window.override_background_color(Gtk.StateFlags.NORMAL, Gdk.RGBA(*[int(sys.argv[1][i:i + 2], 16) / 255 for i in (1, 3, 5)], 1))
window.connect("destroy", Gtk.main_quit)
window.fullscreen()
window.show_all()
Gtk.main()' "$2" >"$work/cover.log" 2>&1 &
  cover_pid=$!
}

# The colour (RRGGBB) at (x, y) of the desktop.
colour_at() {
  local shot
  shot=$(wl_screenshot colour) || return 1
  convert "$shot" -format "%[hex:p{$1,$2}]" info: | cut -c1-6
}
