#!/bin/sh
# Fails when the man page of velto-headless misses a command, or an argument
# of one, that the program itself lists in --help.
#   check_headless_commands.sh VELTO_HEADLESS MAN_PAGE
set -eu
listed=$("$1" --help | sed -n '/^Commands/,$ s/^  \([a-z_]\{1,\}\( .*\)\{0,1\}\)$/\1/p')
[ -n "$listed" ] || { echo "velto-headless --help lists no commands"; exit 1; }
missing=$(printf '%s\n' "$listed" | while IFS= read -r line; do
  grep -qxF -- "$line" "$2" || printf '  %s\n' "$line"
done)
[ -z "$missing" ] || { printf 'the man page lacks:\n%s\n' "$missing"; exit 1; }
