# Shared set-up of the real-app scenarios: a private X server with a
# compositor, a private home, the banner, and clean-up of all of it.
# Source it, then call start_x, write the files, start_velto.
set -euo pipefail

build=${VELTO_BUILD:?VELTO_BUILD must name the build directory}
velto_bin=$build/bin/velto
[ -x "$velto_bin" ] || { echo "no $velto_bin: build the velto target first" >&2; exit 1; }

work=$(mktemp -d /tmp/velto-app.XXXXXX)
export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
data_dir=$XDG_DATA_HOME/com.orbwright.velto
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
export NO_AT_BRIDGE=1  # no accessibility bus to look for

xvfb_pid="" compositor_pid="" velto_pid="" velto_children=""
screen_w=1920 screen_h=1080

cleanup() {
  local status=$?
  stop_velto
  [ -n "$compositor_pid" ] && kill "$compositor_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null || true
  if ((status != 0)) && [ -f "$work/velto.log" ]; then
    echo "--- velto's output:" >&2
    tail -n 30 "$work/velto.log" >&2
  fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Polls `cmd` every 50 ms until it succeeds or `seconds` pass.
wait_for() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

start_x() {
  # -displayfd lets Xvfb take the first free display itself, so runs side by
  # side never race for one.
  exec {display_fd}<> <(:)
  Xvfb -displayfd "$display_fd" -screen 0 "${screen_w}x${screen_h}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  local n=""
  read -r -t 10 -u "$display_fd" n || fail "Xvfb did not start"
  exec {display_fd}<&-
  export DISPLAY=":$n"
  wait_for 10 xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start on $DISPLAY"
  xcompmgr >"$work/xcompmgr.log" 2>&1 &
  compositor_pid=$!
  sleep 0.3
}

start_velto() {
  "$velto_bin" >"$work/velto.log" 2>&1 &
  velto_pid=$!
}

# The WebKit helper processes are velto's children; they are ended by id too.
stop_velto() {
  [ -n "$velto_pid" ] || return 0
  velto_children=$(pgrep -P "$velto_pid" || true)
  kill "$velto_pid" 2>/dev/null || true
  wait "$velto_pid" 2>/dev/null || true
  local child
  for child in $velto_children; do
    for _ in $(seq 40); do kill -0 "$child" 2>/dev/null || break; sleep 0.05; done
    kill "$child" 2>/dev/null || true
  done
  # A web process still writing its shader cache would make the clean-up's rm fail.
  for child in $velto_children; do
    for _ in $(seq 40); do kill -0 "$child" 2>/dev/null || break; sleep 0.05; done
  done
  velto_pid=""
}

# The ids of the mapped windows of class "velto" (GTK's hidden client
# leader window has the same class and title, but is never mapped).
banner_windows() { xdotool search --onlyvisible --classname '^velto$' 2>/dev/null || true; }
banner_window() { banner_windows | head -n 1; }

# "W H X Y" of the banner window.
banner_geometry() {
  local id
  id=$(banner_window)
  [ -n "$id" ] || return 1
  xwininfo -id "$id" 2>/dev/null | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                            /^  Width/ {w=$NF} /^  Height/ {h=$NF} END {print w, h, x, y}'
}

# True once the page has fitted the window: 35 % of the display wide, 120
# high, centred on the top edge.
banner_fitted() {
  local geometry
  geometry=$(banner_geometry) || return 1
  [ "$geometry" = "$((screen_w * 35 / 100)) 120 $(((screen_w - screen_w * 35 / 100) / 2)) 0" ]
}

screenshot() { import -window root "$1"; }

# Number of pixels that differ between two images of the same size.
pixels_differing() { compare -metric AE "$1" "$2" null: 2>&1 || true; }
# The same, ignoring anti-aliasing: an edge redrawn in place may be smoothed a
# few levels apart from the same edge at a fresh start; other text differs by
# far more.
pixels_differing_beyond_smoothing() { compare -metric AE -fuzz 15% "$1" "$2" null: 2>&1 || true; }

# True when `region` of the screen differs from the image `before` in more
# than 50 pixels; the region as it is now is left in `out`.
region_changed() {
  local region=$1 before=$2 out=$3
  screenshot "$work/changed-full.png"
  convert "$work/changed-full.png" -crop "$region" +repage "$out"
  (($(pixels_differing "$before" "$out") > 50))
}

# Waits until the page has painted the region (more than one colour in it)
# and two screenshots of it taken 200 ms apart are equal; `$3` seconds at
# most (10 by default; a loaded machine may take longer to paint at start).
wait_for_still_region() {
  local region=$1 out=$2
  local deadline=$((SECONDS + ${3:-10}))
  screenshot "$work/still-a.png"
  while ((SECONDS < deadline)); do
    sleep 0.2
    screenshot "$work/still-b.png"
    convert "$work/still-a.png" -crop "$region" +repage "$work/still-a-region.png"
    convert "$work/still-b.png" -crop "$region" +repage "$work/still-b-region.png"
    if [ "$(pixels_differing "$work/still-a-region.png" "$work/still-b-region.png")" = 0 ] &&
      (($(identify -format %k "$work/still-b-region.png") > 1)); then
      mv "$work/still-b-region.png" "$out"
      return 0
    fi
    mv "$work/still-b.png" "$work/still-a.png"
  done
  return 1
}

# A state file with the banner pinned (auto-hide would fade it between the
# checks), `$1` as the one recent file (none when empty) and the shortcut
# `$2` (default Cmd+Alt+Shift+N).
write_state() {
  local recent="[]"
  [ -n "$1" ] && recent="[\"$1\"]"
  mkdir -p "$data_dir"
  cat >"$data_dir/state.json" <<JSON
{
  "current_section": 0,
  "current_task": 0,
  "theme": "dark",
  "auto_hide": false,
  "monitor_index": 0,
  "expanded": false,
  "pinned": true,
  "opacity": 90,
  "show_counter": true,
  "autohide_delay": 0.5,
  "autoscroll_value": 0.5,
  "autoscroll_unit": "s",
  "banner_position": "top-center",
  "banner_width_pct": 35,
  "font_size": "md",
  "shortcut_next_task": "${2:-Cmd+Alt+Shift+N}",
  "edit_task_mode": "preserve",
  "recent_files": $recent
}
JSON
}
