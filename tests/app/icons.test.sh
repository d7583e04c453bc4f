#!/usr/bin/env bash
# The page's icons need no font: the banner (the walkaround's first step, whose
# text names 📄 and ＋) and the list's welcome panel look the same with every
# installed font as with DejaVu alone, the one font family a stock desktop
# surely has. The eight icons of the banner's row are each drawn, and no two
# alike, as missing-glyph boxes would be.
source "$(dirname "$0")/lib.sh"

# DejaVu alone, with the system's usual aliases (sans-serif, system-ui).
cat >"$work/dejavu-only.conf" <<XML
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>$work/fontconfig-cache</cachedir>
  <include ignore_missing="yes">/etc/fonts/conf.d</include>
</fontconfig>
XML

# Shoots the walkaround's banner and the welcome panel into $work/$1-*.png.
shoot() {
  # An empty default file: no document, so the walkaround shows.
  write_state ""
  : >"$data_dir/tasks.txt"
  xdotool mousemove 5 1000
  start_velto
  wait_for 60 banner_fitted || fail "banner not shown ($1): $(banner_geometry || echo unmapped)"
  read -r w h x y < <(banner_geometry)
  wait_for_still_region "${w}x${h}+${x}+${y}" "$work/$1-banner.png" 40 || fail "banner never still ($1)"
  # ⛶ at the right end of the task line opens the list.
  xdotool mousemove --sync $((x + w - 49)) $((y + 54)) click 1
  wait_for 15 eval '[ "$(banner_geometry | cut -d" " -f2)" = 500 ]' || fail "list did not open ($1)"
  xdotool mousemove 5 1000
  sleep 0.6 # the unfold
  wait_for_still_region "${w}x500+${x}+${y}" "$work/$1-list.png" 40 || fail "list never still ($1)"
  stop_velto
}

start_x
shoot all-fonts
FONTCONFIG_FILE=$work/dejavu-only.conf shoot dejavu-only

for view in banner list; do
  differing=$(pixels_differing "$work/all-fonts-$view.png" "$work/dejavu-only-$view.png")
  echo "$view: $differing pixels differ between all fonts and DejaVu alone"
  [ "$differing" = 0 ] || fail "the $view depends on fonts beyond DejaVu ($differing pixels differ)"
done

# The icon row: 22 px boxes 2 px apart, the last 35 px from the banner's right
# edge (24 px banner padding, 10 px row padding, 1 px border), 12 px from the top.
icons=(open-file new-file edit autoscroll pin settings info quit)
for i in "${!icons[@]}"; do
  left=$((w - 35 - 22 - (${#icons[@]} - 1 - i) * 24))
  convert "$work/dejavu-only-banner.png" -crop "22x22+$left+12" +repage "$work/icon-$i.png"
  colours=$(identify -format %k "$work/icon-$i.png")
  ((colours > 2)) || fail "icon ${icons[i]} is blank ($colours colours)"
done
for i in "${!icons[@]}"; do
  for ((j = i + 1; j < ${#icons[@]}; j++)); do
    differing=$(pixels_differing "$work/icon-$i.png" "$work/icon-$j.png")
    ((differing > 20)) || fail "icons ${icons[i]} and ${icons[j]} look alike ($differing pixels differ): missing glyphs?"
  done
done
echo "icons: ${#icons[@]} drawn, no two alike"
