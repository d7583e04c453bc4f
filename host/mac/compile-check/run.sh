#!/usr/bin/env bash
# Compiles every host/mac/*.mm with clang -fsyntax-only -Werror against
# Debian's GNUstep AppKit/Foundation plus apple_sdk.h (what GNUstep lacks,
# declared as Apple's SDK declares it). Run by CTest as mac_compile_check.
# Nothing here can be linked or run: it proves the backend type-checks, so
# the first run on a Mac tests behaviour, not typing.
#   run.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src="${1:?usage: run.sh SOURCE_DIR BUILD_DIR}"
build="${2:?usage: run.sh SOURCE_DIR BUILD_DIR}"
here="$src/host/mac/compile-check"
shim="$build/mac-compile-check"
mapfile -t flags < <("$here/flags.sh" "$shim")
flags+=(-DVELTO_COMPILE_CHECK=1 -I "$src" -I "$build/generated" -isystem "$here"
        -Wall -Wextra -Wno-unused-parameter -Werror -fsyntax-only)
status=0
shopt -s nullglob
files=("$src"/host/mac/*.mm)
((${#files[@]})) || { echo "mac compile check: no host/mac/*.mm found" >&2; exit 1; }
for file in "${files[@]}"; do
  if clang++ "${flags[@]}" "$file"; then
    echo "ok   ${file#$src/}"
  else
    echo "FAIL ${file#$src/}" >&2
    status=1
  fi
done
exit $status
