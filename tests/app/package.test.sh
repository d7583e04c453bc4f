#!/usr/bin/env bash
# The package as a user gets it: CPack builds the .deb and the updater's
# tarball from this build; the .deb passes lintian -EvIL +pedantic with no tag
# but those overridden for a stated reason, depends on exactly the libraries
# its binaries link plus xdg-utils, and holds stripped, hardened PIE binaries
# without .comment; the tarball holds the same files relative to the prefix
# and no folder entries, so unpacked into a home it changes no folder's mode
# or owner; its menu entry starts the banner with a file while ~/.local/bin
# is not on PATH, and man finds the page once it is. Unpacked into a
# throwaway root, the program starts and hands out the guide from that root
# through cmd_get_tutorial_path (✎ with no file of the user's open).
source "$(dirname "$0")/lib.sh"

pkg=$work/pkg
cpack --config "$build/CPackConfig.cmake" -B "$pkg" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$pkg"/velto_*.deb)
tarball=$(ls "$pkg"/velto-*.tar.gz)

# lintian, pedantic tags included: every tag it reports fails the test; a tag
# may be overridden only with the reason written above the override.
overrides=$(dirname "$0")/../../packaging/lintian-overrides
lintian_status=0
lintian -EvIL +pedantic --fail-on error,warning,info,pedantic,experimental --tag-display-limit 0 "$deb" \
  >"$work/lintian.log" 2>&1 || lintian_status=$?
cat "$work/lintian.log"
! grep -qE '^[EWIPX]: ' "$work/lintian.log" || fail "lintian reports tags without an override"
((lintian_status == 0)) || fail "lintian failed with status $lintian_status"
awk '/^#/ {reason = 1; next} /^$/ {reason = 0; next} !reason {print "no reason above: " $0; bad = 1} END {exit bad}' \
  "$overrides" || fail "an override in packaging/lintian-overrides gives no reason"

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
  ! readelf -S "$f" | grep -qF '.comment' || fail "$program keeps its .comment section"
  readelf -h "$f" | grep -q 'Type: *DYN' || fail "$program is not a position-independent executable"
  readelf -d "$f" | grep -qE 'BIND_NOW|FLAGS.*NOW' || fail "$program is not linked with -z now"
done
for f in usr/share/velto/tasks.txt usr/share/velto/USER_GUIDE.md usr/share/applications/com.orbwright.velto.desktop \
  usr/share/icons/hicolor/scalable/apps/com.orbwright.velto.svg usr/share/metainfo/com.orbwright.velto.metainfo.xml \
  usr/share/man/man1/velto.1.gz usr/share/man/man1/velto-headless.1.gz usr/share/doc/velto/copyright; do
  [ -f "$root/$f" ] || fail "the .deb lacks $f"
done

# The tarball: the .deb's files under usr/, relative to the prefix, no top
# folder, no folder entries, and no lintian overrides (for Debian's tools only).
tar -tzvf "$tarball" >"$work/tar.verbose"
! grep -q '^d' "$work/tar.verbose" || fail "the tarball holds folder entries: $(grep '^d' "$work/tar.verbose")"
tar -tzf "$tarball" | sed 's|^\./||' | sort >"$work/tar.list"
(cd "$root/usr" && find . -type f -o -type l) | sed 's|^\./||' | grep -v '^share/lintian/' | sort >"$work/deb.list"
diff -u "$work/deb.list" "$work/tar.list" || fail "the tarball's files differ from the .deb's"

# Unpacked into a home as the README says, with folders that exist already
# kept private and owned by someone else: none of them changes.
home=$work/user-home
mkdir -p "$home/.local/share/applications" "$home/.local/bin"
chmod 0700 "$home/.local/share" "$home/.local" && chmod 0750 "$home/.local/bin"
chown 4242:4242 "$home/.local/share"
folder_modes() { stat -c '%n %a %u:%g' "$home/.local" "$home/.local/share" "$home/.local/bin" "$home/.local/share/applications"; }
folder_modes >"$work/modes.before"
tar -xzf "$tarball" -C "$home/.local"
folder_modes >"$work/modes.after"
diff -u "$work/modes.before" "$work/modes.after" || fail "unpacking the tarball changed existing folders"
[ -x "$home/.local/bin/velto" ] || fail "the tarball did not unpack velto into ~/.local/bin"

# man finds the page once ~/.local/bin is on PATH.
[ "$(env -i HOME="$home" PATH="$home/.local/bin:/usr/bin:/bin" man -w velto)" = "$home/.local/share/man/man1/velto.1.gz" ] ||
  fail "man does not find the page of a ~/.local install: $(env -i HOME="$home" PATH="$home/.local/bin:/usr/bin:/bin" man -w velto 2>&1)"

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

# The menu entry of a ~/.local install, in a session whose PATH lacks
# ~/.local/bin: it starts the banner, with the file given.
desktop-file-validate "$home/.local/share/applications/com.orbwright.velto.desktop" ||
  fail "the tarball's desktop entry does not validate"
mkdir -p "$home/notes"
printf '# Notes\n[ ] Read the manual\n' >"$home/notes/today.md"
env -i HOME="$home" PATH=/usr/bin:/bin DISPLAY="$DISPLAY" XDG_DATA_HOME="$home/.local/share" XDG_DATA_DIRS=/usr/share \
  XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" NO_AT_BRIDGE=1 \
  gio launch "$home/.local/share/applications/com.orbwright.velto.desktop" "$home/notes/today.md" >"$work/launch.log" 2>&1 ||
  fail "the menu entry did not launch: $(cat "$work/launch.log")"
launched() { velto_pid=$(pgrep -x -f "$home/.local/bin/velto $home/notes/today.md" | head -n 1) && [ -n "$velto_pid" ]; }
wait_for 20 launched || fail "the menu entry started no banner: $(cat "$work/launch.log")"
wait_for 20 banner_fitted || fail "the banner from the menu entry did not show: $(banner_geometry || echo unmapped)"
wait_for 10 grep -qF "\"$home/notes/today.md\"" "$home/.local/share/com.orbwright.velto/state.json" ||
  fail "the banner from the menu entry did not open the file"
stop_velto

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
