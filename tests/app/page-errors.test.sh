#!/usr/bin/env bash
# The page's failures reach the terminal: when another program saves the
# open file in Latin-1, the page's re-read fails and its "[lumen-strip]" line
# shows on velto's stderr as the page wrote it.
source "$(dirname "$0")/lib.sh"

tasks=$HOME/today.md
printf '# Today\n[ ] Alpha\n' >"$tasks"
write_state "$tasks"
start_x
start_velto
wait_for 20 banner_fitted || fail "banner not shown: $(banner_geometry || echo unmapped)"
sleep 1 # the watcher is on the file
grep -q 'lumen-strip' "$work/velto.log" && fail "a page error before any failure: $(cat "$work/velto.log")"

printf '# Today\n[ ] Caf\xe9\n' >"$tasks"
wait_for 15 grep -q '^\[lumen-strip\] ' "$work/velto.log" || fail "no page error on stderr: $(cat "$work/velto.log")"
line=$(grep '^\[lumen-strip\] ' "$work/velto.log" | head -n 1)
echo "forwarded: $line"
grep -q 'stream did not contain valid UTF-8$' <<<"$line" || fail "the line is not the host's error: $line"
