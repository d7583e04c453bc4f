#!/usr/bin/env bash
# The command line without a display: --help and --version answer and exit
# 0, an unknown option gets one line and a hint on stderr and exit 2, a file
# that cannot be opened is refused with exit 2, and a start with no display
# says what the banner needs.
source "$(dirname "$0")/lib.sh"
unset DISPLAY

# Runs velto with the arguments; its status, stdout and stderr land in
# $status, $work/out and $work/err.
run_velto() {
  status=0
  timeout 20 "$velto_bin" "$@" >"$work/out" 2>"$work/err" || status=$?
}

for option in --help -h; do
  run_velto "$option"
  ((status == 0)) || fail "$option: status $status"
  grep -q '^Usage: velto' "$work/out" || fail "$option: no usage on stdout: $(cat "$work/out")"
  grep -q -- '--version' "$work/out" || fail "$option: usage does not list --version"
  [ ! -s "$work/err" ] || fail "$option wrote to stderr: $(cat "$work/err")"
done

run_velto --version
((status == 0)) || fail "--version: status $status"
[ "$(cat "$work/out")" = "velto $(sed -n 's/^project(velto VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")" ] ||
  fail "--version printed: $(cat "$work/out")"
[ ! -s "$work/err" ] || fail "--version wrote to stderr: $(cat "$work/err")"

# Refused: the reason and a hint, as GNU tools give them, and nothing else.
while IFS='|' read -r args reason; do
  read -r -a argv <<<"$args"
  run_velto "${argv[@]}"
  ((status == 2)) || fail "$args: status $status, not 2"
  [ ! -s "$work/out" ] || fail "$args wrote to stdout: $(cat "$work/out")"
  [ "$(cat "$work/err")" = "velto: $reason
Try 'velto --help' for more information." ] || fail "$args said: $(cat "$work/err")"
done <<'CASES'
--bogus|unknown option '--bogus'
--help --version|'--help' takes no further arguments
a.txt b.txt|one task file at a time; unexpected 'b.txt'
CASES

# A file that cannot be opened is refused before any display is needed.
run_velto "$work/missing.txt"
((status == 2)) || fail "missing file: status $status, not 2"
[ "$(cat "$work/err")" = "velto: cannot open '$work/missing.txt': No such file or directory" ] ||
  fail "missing file said: $(cat "$work/err")"

# No display: the reason names what to start the banner from.
run_velto
((status == 1)) || fail "no display: status $status"
grep -q 'needs an X11 or XWayland display' "$work/err" || fail "no display: $(cat "$work/err")"
