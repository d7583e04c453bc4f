# The real app as a native Wayland client: a headless sway with two displays
# on a solid background, a private session bus with the fake desktop portal, the banner,
# grim screenshots and wtype keys. Source it instead of lib.sh.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

for tool in sway grim wtype dbus-daemon; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/deps.sh"
done
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
fake_portal=$here/../portal/fake_portal.py

# sway refuses to run as root: then everything Wayland runs as a system user
# of its own, with a private runtime directory.
wl_user=velto-wayland-test
if (($(id -u) == 0)); then
  id -u "$wl_user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$wl_user"
  as_user=(runuser -u "$wl_user" --)
else
  wl_user=$(id -un)
  as_user=()
fi
chmod 755 "$work"
runtime=$work/run shots=$work/shots
mkdir -p "$runtime" "$shots"
chmod 700 "$runtime"
background='#336699'
# A second display right of the first, smaller.
second_w=1280 second_h=720
sway_pid="" bus_pid="" portal_pid="" cover_pid=""

# Runs a program of the session: as its user, with its environment and nothing else.
in_session() {
  "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$HOME" XDG_DATA_HOME="$XDG_DATA_HOME" XDG_CONFIG_HOME="$XDG_CONFIG_HOME" \
    XDG_CACHE_HOME="$XDG_CACHE_HOME" XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="${wayland_display:-}" \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/bus" NO_AT_BRIDGE=1 "$@"
}

# Ends `pid` and everything it started (runuser does not pass the signal on),
# each by its id.
kill_tree() {
  local pid=$1 child
  for child in $(pgrep -P "$pid" || true); do kill_tree "$child"; done
  kill "$pid" 2>/dev/null || true
}

stop_session() {
  local pid
  for pid in $cover_pid $velto_pid $portal_pid $bus_pid $sway_pid; do kill_tree "$pid"; done
  for pid in $cover_pid $velto_pid $portal_pid $bus_pid $sway_pid; do wait "$pid" 2>/dev/null || true; done
  cover_pid="" velto_pid="" sway_pid="" bus_pid="" portal_pid=""
}
trap 'status=$?; stop_session; (exit $status); cleanup' EXIT

# Starts sway with `$1` as extra configuration (key bindings), the bus and the fake portal.
start_sway() {
  chown -R "$wl_user" "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$runtime" "$shots"
  in_session dbus-daemon --session --nofork --address="unix:path=$runtime/bus" >"$work/bus.log" 2>&1 &
  bus_pid=$!
  wait_for 10 test -S "$runtime/bus" || fail "the session bus did not start"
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

start_wayland_velto() {
  in_session "$@" "$velto_bin" >"$work/velto.log" 2>&1 &
  velto_pid=$!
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
