# The real app on GNOME 43: GNOME Shell headless on a virtual monitor, its
# XWayland, and the real desktop portal with only GNOME's backends, on a
# private session bus and an empty private system bus (the Shell needs one).
# A test-only Shell extension (gnome-extension/, installed into the test's
# home only) opens the Shell's Eval to the test, which moves the pointer
# through a Clutter virtual device, as a mouse does. Source it.
source "$(dirname "${BASH_SOURCE[0]}")/../app/session-lib.sh"

for tool in gnome-shell Xwayland /usr/libexec/xdg-desktop-portal /usr/libexec/xdg-desktop-portal-gnome; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/deps.sh --desktops"
done
desktops=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
shell_pid="" bus_pid="" system_bus_pid="" portal_pid=""

stop_session() {
  local pid
  for pid in $velto_pid $portal_pid $shell_pid $bus_pid $system_bus_pid; do kill_tree "$pid"; done
  for pid in $velto_pid $portal_pid $shell_pid $bus_pid $system_bus_pid; do wait "$pid" 2>/dev/null || true; done
  velto_pid="" portal_pid="" desktops=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
shell_pid="" bus_pid="" system_bus_pid=""
}
trap 'status=$?; stop_session; (exit $status); cleanup' EXIT

start_gnome() {
  cat >"$work/system-bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$runtime/system_bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/><allow user="*"/></policy>
</busconfig>
CONF
  chmod 644 "$work/system-bus.conf"
  mkdir -p "$XDG_DATA_HOME/gnome-shell/extensions"
  cp -r "$desktops/gnome-extension" "$XDG_DATA_HOME/gnome-shell/extensions/velto-test@velto.test"
  start_session_bus
  in_session gsettings set org.gnome.shell enabled-extensions "['velto-test@velto.test']"
  in_session dbus-daemon --config-file="$work/system-bus.conf" --nofork >"$work/system-bus.log" 2>&1 &
  system_bus_pid=$!
  wait_for 10 test -S "$runtime/system_bus" || fail "the system bus did not start"
  session_env=(DBUS_SYSTEM_BUS_ADDRESS="unix:path=$runtime/system_bus" XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland)
  in_session gnome-shell --headless --wayland --virtual-monitor "${screen_w}x${screen_h}" --wayland-display wayland-velto \
    >"$work/shell.log" 2>&1 &
  shell_pid=$!
  wayland_display=wayland-velto
  wait_for 90 grep -q 'GNOME Shell started' "$work/shell.log" || fail "GNOME Shell did not start: $(grep -v accountsservice "$work/shell.log" | tail -25)"
  # Mutter's XWayland: the lowest display whose lock this session's Shell
  # holds (the one with our runtime folder), and its cookie.
  local lock display="" owner
  for lock in $(ls /tmp/.X*-lock 2>/dev/null | sort -V); do
    owner=$(tr -d ' ' <"$lock")
    if tr '\0' '\n' 2>/dev/null <"/proc/$owner/environ" | grep -qxF "XDG_RUNTIME_DIR=$runtime"; then
      display=${lock#/tmp/.X}; display=:${display%-lock}; break
    fi
  done
  [ -n "$display" ] || fail "GNOME Shell has no XWayland display"
  session_env+=(DISPLAY="$display" XAUTHORITY="$(compgen -G "$runtime/.mutter-Xwaylandauth.*" | head -n 1)")
  # The test's own X tools (lib.sh's banner_geometry, ...) look at it too.
  export DISPLAY="$display" XAUTHORITY="${session_env[-1]#XAUTHORITY=}"

  # The Shell starts in the overview; the test wants the desktop. And a
  # mouse from the start: XWayland takes the pointer when the seat gets one.
  wait_for 20 eval 'gnome_eval "global.context.unsafe_mode" | grep -q true' || fail "the test extension is not on: $(tail -5 "$work/shell.log")"
  gnome_eval 'imports.ui.main.overview.hide()' >/dev/null
  gnome_eval "const {Clutter, GLib} = imports.gi;
    global.veltoTablet = Clutter.get_default_backend().get_default_seat()
      .create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE);
    global.veltoTablet.notify_absolute_motion(GLib.get_monotonic_time(), $((screen_w / 2)), $((screen_h / 2)))" >/dev/null
  gnome_pointer "$((screen_w / 2)),$((screen_h / 2))"

  mkdir -p "$work/portals"
  cp /usr/share/xdg-desktop-portal/portals/{gnome,gtk}.portal "$work/portals/"
  chmod -R a+rX "$work/portals"
  # The GNOME backend is started by D-Bus activation: it needs the displays.
  in_session dbus-update-activation-environment WAYLAND_DISPLAY DISPLAY XAUTHORITY XDG_CURRENT_DESKTOP XDG_RUNTIME_DIR
  in_session XDG_DESKTOP_PORTAL_DIR="$work/portals" /usr/libexec/xdg-desktop-portal --replace >"$work/portal.log" 2>&1 &
  portal_pid=$!
  wait_for 30 in_session gdbus call --session --dest org.freedesktop.portal.Desktop \
    --object-path /org/freedesktop/portal/desktop --method org.freedesktop.DBus.Properties.Get \
    org.freedesktop.portal.Settings version >/dev/null 2>&1 || fail "the portal did not start: $(tail -3 "$work/portal.log")"
}


# Runs JavaScript in the Shell; prints gdbus's answer, "(true, 'RESULT')".
gnome_eval() {
  in_session gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
    --method org.gnome.Shell.Eval "$1"
}

# Moves the pointer to each "X,Y" in turn by relative motion, as a mouse
# does (XWayland treats an absolute-only pointer differently), and pauses.
gnome_pointer() {
  local at
  for at in "$@"; do
    gnome_eval "const {Clutter, GLib} = imports.gi;
      if (!global.veltoMouse) global.veltoMouse = Clutter.get_default_backend().get_default_seat()
        .create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE);
      const [x, y] = global.get_pointer();
      global.veltoMouse.notify_relative_motion(GLib.get_monotonic_time(), ${at%,*} - x, ${at#*,} - y)" >/dev/null
    sleep 0.1
  done
}


# A screenshot of the Shell's screen into $shots/NAME.png; prints its path.
gnome_shot() {
  in_session gdbus call --session --dest org.gnome.Shell.Screenshot --object-path /org/gnome/Shell/Screenshot \
    --method org.gnome.Shell.Screenshot.Screenshot false false "$shots/$1.png" >/dev/null && echo "$shots/$1.png"
}
