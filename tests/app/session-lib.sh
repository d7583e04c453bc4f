# A desktop session of its own for the real app: an unprivileged user (sway
# and KWin refuse root, or need it not), a private runtime directory and
# session bus, and programs run as that user with the session's environment
# and nothing else. Sourced by the sway and the real-desktop libraries.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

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
# More of the session's environment, for every program in it (DISPLAY, ...).
session_env=()

# Runs a program of the session: as its user, with its environment and nothing else.
in_session() {
  "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$HOME" XDG_DATA_HOME="$XDG_DATA_HOME" XDG_CONFIG_HOME="$XDG_CONFIG_HOME" \
    XDG_CACHE_HOME="$XDG_CACHE_HOME" XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="${wayland_display:-}" \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/bus" NO_AT_BRIDGE=1 "${session_env[@]}" "$@"
}

# Ends `pid` and everything it started (runuser does not pass the signal on),
# each by its id.
kill_tree() {
  local pid=$1 child
  for child in $(pgrep -P "$pid" || true); do kill_tree "$child"; done
  kill "$pid" 2>/dev/null || true
}

# The session bus, owned by the session's user.
start_session_bus() {
  chown -R "$wl_user" "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$runtime" "$shots"
  in_session dbus-daemon --session --nofork --address="unix:path=$runtime/bus" >"$work/bus.log" 2>&1 &
  bus_pid=$!
  wait_for 10 test -S "$runtime/bus" || fail "the session bus did not start"
}

# The banner in the session, with `$@` as more of its environment.
start_session_velto() {
  in_session "$@" "$velto_bin" >"$work/velto.log" 2>&1 &
  velto_pid=$!
}
