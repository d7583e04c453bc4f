#!/usr/bin/env bash
# Why no update ever shows: a user who cannot write the installation (root's
# build tree, started by an unprivileged user) finds the updater's refusal on
# standard error, once; the banner shows nothing of it. Ctrl+Q then quits at
# once: stopping the updater's workers holds nothing up.
source "$(dirname "$0")/lib.sh"

if [ "$(id -u)" != 0 ]; then
  echo "updater-refusal: skipped, starting the banner as another user takes root"
  exit 0
fi
[ "$(stat -c %u "$velto_bin")" = 0 ] || { echo "updater-refusal: skipped, the build is not root's"; exit 0; }

user=65534
as_user() { setpriv --reuid="$user" --regid="$user" --clear-groups "$@"; }
as_user test -x "$velto_bin" ||
  { echo "updater-refusal: skipped, user $user cannot reach $velto_bin"; exit 0; }
chown -R "$user:$user" "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
chmod 755 "$work"
start_x
# setpriv runs the banner in its own process, so velto_pid is the banner's.
as_user "$velto_bin" >"$work/velto.log" 2>&1 &
velto_pid=$!

refusal="velto: updater: this installation is not writable by you (ask whoever installed it)"
refused() { grep -qxF "$refusal" "$work/velto.log"; }
wait_for 30 banner_fitted || fail "the banner did not show: $(banner_geometry || echo unmapped)"
wait_for 20 refused || fail "the refusal was not printed: $(cat "$work/velto.log")"
sleep 1
[ "$(grep -c 'updater' "$work/velto.log")" = 1 ] || fail "the refusal was not printed once: $(cat "$work/velto.log")"

xdotool windowfocus --sync "$(banner_window)" key ctrl+q
exited() { ! kill -0 "$velto_pid" 2>/dev/null; }
wait_for 10 exited || fail "Ctrl+Q did not end the banner"
wait "$velto_pid" || fail "the banner ended with status $?"
velto_pid=""
echo "updater-refusal: ok"
