#!/usr/bin/env bash
# The package as a user gets it: CPack builds the .deb and the updater's
# tarball from this build; the .deb passes lintian, depends on exactly the
# libraries its binaries link plus xdg-utils, and holds stripped binaries; the
# tarball holds the same tree relative to the prefix. Unpacked into a throwaway
# root, the program starts and hands out the guide from that root through
# cmd_get_tutorial_path (✎ with no file of the user's open).
source "$(dirname "$0")/lib.sh"

pkg=$work/pkg
cpack --config "$build/CPackConfig.cmake" -B "$pkg" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$pkg"/velto_*.deb)
tarball=$(ls "$pkg"/velto-*.tar.gz)

# lintian: no error (warnings are shown, not fatal).
lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
cat "$work/lintian.log"
! grep -q '^E:' "$work/lintian.log" || fail "lintian reports errors"

root=$work/root
dpkg -x "$deb" "$root"

# Depends: what dpkg-shlibdeps finds for the unpacked binaries, and xdg-utils.
mkdir -p "$work/shlibs/debian"
touch "$work/shlibs/debian/control"
wanted=$(cd "$work/shlibs" && dpkg-shlibdeps -O "$root/usr/bin/velto" "$root/usr/bin/velto-headless" 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')
split() { tr ',' '\n' | sed 's/^ *//; s/ *$//' | grep -v '^$' | sort; }
got=$(dpkg-deb -f "$deb" Depends | split)
[ "$got" = "$(printf '%s, xdg-utils' "$wanted" | split)" ] ||
  fail "Depends is not the linked libraries plus xdg-utils: $(dpkg-deb -f "$deb" Depends)"

for program in velto velto-headless; do
  f=$root/usr/bin/$program
  ! readelf -S "$f" | grep -qE '\.symtab|\.debug_info' || fail "$program is not stripped"
done
for f in usr/share/velto/tasks.txt usr/share/velto/USER_GUIDE.md usr/share/applications/com.orbwright.velto.desktop \
  usr/share/icons/hicolor/scalable/apps/com.orbwright.velto.svg usr/share/metainfo/com.orbwright.velto.metainfo.xml \
  usr/share/man/man1/velto.1.gz usr/share/man/man1/velto-headless.1.gz usr/share/doc/velto/copyright; do
  [ -f "$root/$f" ] || fail "the .deb lacks $f"
done

# The tarball: the .deb's tree under usr/, relative to the prefix, no top folder.
tar -tzf "$tarball" | sed 's|^\./||; /\/$/d; /^$/d' | sort >"$work/tar.list"
(cd "$root/usr" && find . -type f -o -type l) | sed 's|^\./||' | sort >"$work/deb.list"
diff -u "$work/deb.list" "$work/tar.list" || fail "the tarball's files differ from the .deb's"

# The unpacked program, with the opener replaced by one that notes its argument.
mkdir -p "$work/opener"
cat >"$work/opener/xdg-open" <<SH
#!/bin/sh
printf '%s\n' "\$1" >>"$work/opened"
SH
chmod +x "$work/opener/xdg-open"
export PATH=$work/opener:$PATH
velto_bin=$root/usr/bin/velto

start_x
start_velto
wait_for 20 banner_fitted || fail "the packaged banner did not show: $(banner_geometry || echo unmapped)"
read -r w h x y < <(banner_geometry)
[ -f "$data_dir/tasks.txt" ] && cmp -s "$data_dir/tasks.txt" "$root/usr/share/velto/tasks.txt" ||
  fail "the starter file was not seeded from the package"

# ✎ sits in the icon row at the top right; with the starter file shown, it
# opens the user guide.
pointer_at_edit() { xdotool mousemove --sync $((x + w - 166)) $((y + 22)) click 1; }
opened() { [ -s "$work/opened" ]; }
for _ in 1 2 3; do
  pointer_at_edit
  wait_for 5 opened && break
done
opened || fail "✎ opened nothing"
[ "$(head -n 1 "$work/opened")" = "$root/usr/share/velto/USER_GUIDE.md" ] ||
  fail "the guide was not found in the package: $(cat "$work/opened")"
