# Helpers of the banner scenarios, on top of lib.sh.
source "$(dirname "$0")/lib.sh"

# The state of write_state, but with auto-hide on, unpinned, half a second.
write_autohide_state() {
  write_state "$1"
  sed -i 's/"auto_hide": false/"auto_hide": true/; s/"pinned": true/"pinned": false/' "$data_dir/state.json"
}

height_is() { [ "$(banner_geometry | awk '{print $2}')" = "$1" ]; }

# Starts the banner and reads its fitted geometry into w h x y.
start_banner() {
  start_x
  start_velto
  wait_for 20 banner_fitted || fail "banner not shown: $(banner_geometry || echo unmapped)"
  read -r w h x y < <(banner_geometry)
}

# Pointer in, then out below the window.
pointer_in() { xdotool mousemove $((x + w / 2)) "${1:-30}"; }
pointer_out() { xdotool mousemove $((x + w / 2)) 600; }
