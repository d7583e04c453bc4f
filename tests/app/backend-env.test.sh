#!/usr/bin/env bash
# A GDK_BACKEND inherited from a Wayland session does not keep the banner
# from its X display: it starts, fits itself to the top edge and paints.
source "$(dirname "$0")/lib.sh"

tasks=$HOME/today.md
printf '# Today\n[ ] Alpha\n' >"$tasks"
write_state "$tasks"
# More than one colour in the window's area: the page has drawn the strip.
banner_painted() {
  local w h x y
  read -r w h x y < <(banner_geometry) || return 1
  import -window root -crop "${w}x${h}+${x}+${y}" "$work/banner.png" &&
    (($(identify -format %k "$work/banner.png") > 1))
}

start_x
for backend in wayland "wayland,x11"; do
  GDK_BACKEND=$backend start_velto
  wait_for 20 banner_fitted || fail "GDK_BACKEND=$backend: banner not shown: $(banner_geometry || echo unmapped)
$(cat "$work/velto.log")"
  wait_for 20 banner_painted || fail "GDK_BACKEND=$backend: banner never painted"
  stop_velto
done
