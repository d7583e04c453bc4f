# The real app on KDE Plasma's compositor: KWin 5.27 headless (a virtual
# output), XWayland, and the real desktop portal with only KDE's backend, on
# a private session bus. Pointer and keys go through KWin's fake input,
# screenshots through its ScreenShot2 interface. Source it.
source "$(dirname "${BASH_SOURCE[0]}")/../app/session-lib.sh"

for tool in kwin_wayland Xwayland /usr/libexec/xdg-desktop-portal /usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/deps.sh --desktops"
done
desktops=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
kwin_pid="" bus_pid="" portal_pid="" monitor_pid=""

stop_session() {
  local pid
  for pid in $velto_pid $monitor_pid $portal_pid $kwin_pid $bus_pid; do kill_tree "$pid"; done
  for pid in $velto_pid $monitor_pid $portal_pid $kwin_pid $bus_pid; do wait "$pid" 2>/dev/null || true; done
  velto_pid="" monitor_pid="" portal_pid="" kwin_pid="" bus_pid=""
}
trap 'status=$?; stop_session; (exit $status); cleanup' EXIT

# KWin, the portal with only KDE's backend, and a record of the calls the
# portal makes to its backend's GlobalShortcuts.
start_kwin() {
  start_session_bus
  # The installed binary carries a file capability that containers refuse
  # to execute; a copy has none.
  cp /usr/bin/kwin_wayland "$work/kwin_wayland"
  chmod 755 "$work/kwin_wayland"
  in_session KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 \
    QT_QPA_PLATFORM=offscreen XDG_CURRENT_DESKTOP=KDE \
    "$work/kwin_wayland" --virtual --xwayland --width "$screen_w" --height "$screen_h" --socket wayland-velto \
    "sh -c 'echo \$DISPLAY >$runtime/x-display'" >"$work/kwin.log" 2>&1 &
  kwin_pid=$!
  wayland_display=wayland-velto
  # KWin starts the program once its XWayland is up, with DISPLAY set.
  wait_for 90 test -s "$runtime/x-display" || fail "KWin or its XWayland did not start: $(tail -5 "$work/kwin.log")"
  session_env=(XDG_CURRENT_DESKTOP=KDE XDG_SESSION_TYPE=wayland DISPLAY="$(cat "$runtime/x-display")")

  # The portal finds its backends in a folder of their descriptions: only
  # KDE's, or the GNOME backend (when installed) would answer in its place.
  mkdir -p "$work/portals"
  cp /usr/share/xdg-desktop-portal/portals/kde.portal "$work/portals/"
  chmod -R a+rX "$work/portals"
  in_session dbus-update-activation-environment WAYLAND_DISPLAY XDG_CURRENT_DESKTOP XDG_RUNTIME_DIR DISPLAY \
    QT_QPA_PLATFORM=wayland
  in_session dbus-monitor "interface='org.freedesktop.impl.portal.GlobalShortcuts'" >"$work/portal-calls.log" 2>&1 &
  monitor_pid=$!
  in_session XDG_DESKTOP_PORTAL_DIR="$work/portals" /usr/libexec/xdg-desktop-portal --replace >"$work/portal.log" 2>&1 &
  portal_pid=$!
  wait_for 30 in_session gdbus call --session --dest org.freedesktop.portal.Desktop \
    --object-path /org/freedesktop/portal/desktop --method org.freedesktop.DBus.Properties.Get \
    org.freedesktop.portal.GlobalShortcuts version >/dev/null 2>&1 || fail "the KDE portal did not start"
}


# How many times the portal asked KDE's backend to bind shortcuts.
bind_calls() { grep -c 'member=BindShortcuts' "$work/portal-calls.log" || true; }

kwin_shot() { in_session /usr/bin/python3 "$desktops/../app/kwin_shot.py" "$shots/$1.png" && echo "$shots/$1.png"; }
kwin_input() { in_session /usr/bin/python3 "$desktops/../app/kwin_input.py" "$@"; }

# "W H X Y" of what is painted over the black desktop.
painted_box() {
  local shot
  shot=$(kwin_shot box) || return 1
  convert "$shot" -fuzz 1% -transparent black -trim -format '%w %h %X %Y\n' info: 2>/dev/null | tr -d '+'
}
