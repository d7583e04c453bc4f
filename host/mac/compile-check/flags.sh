#!/usr/bin/env bash
# Prints the clang++ flags that compile Objective-C++ (ARC, blocks, C++20)
# against Debian's GNUstep AppKit/Foundation headers, after writing the three
# shim headers that make this possible into the folder $1 (created if needed).
#
# Why shims: Debian builds GNUstep on GCC's Objective-C runtime (libobjc4).
#  - GNUstep's headers include <objc/blocks_runtime.h> whenever the compiler
#    has blocks; that header belongs to the other runtime (libobjc2), which
#    Debian does not package. libblocksruntime-dev's <Block.h> declares the
#    same calls.
#  - GCC's <objc/runtime.h> has one inline function that dereferences an `id`,
#    which clang refuses under ARC. The shim is that header with the one line
#    cast through void*, generated here from the installed header.
#  - GCC's <objc/objc.h> defines NO as `(BOOL)0`, so the literal @NO reads as
#    `@(BOOL)0` and fails. The shim includes it and then defines YES and NO
#    as clang's literal keywords, as Apple's <objc/objc.h> does.
# They go on an -isystem path, so clang treats them (and GNUstep's headers) as
# system headers: no warnings from them, ARC's relaxed rules for them.
set -euo pipefail
shim="${1:?usage: flags.sh SHIM_DIR}"
mkdir -p "$shim/objc"
gcc_include="$(gcc -print-file-name=include)"
[ -f "$gcc_include/objc/runtime.h" ] || { echo "flags.sh: no GCC objc headers (apt-get install gobjc++)" >&2; exit 2; }
printf '#include <Block.h>\n' | clang -E -x c - > /dev/null 2>&1 || { echo "flags.sh: no <Block.h> (apt-get install libblocksruntime-dev)" >&2; exit 2; }
command -v gnustep-config >/dev/null || { echo "flags.sh: no gnustep-config (apt-get install libgnustep-gui-dev gnustep-make)" >&2; exit 2; }

printf '%s\n' '#pragma once' '#include <Block.h>' > "$shim/objc/blocks_runtime.h"
printf '%s\n' '#pragma once' '#include_next <objc/objc.h>' '#if __has_feature(objc_bool)' \
  '#undef YES' '#undef NO' '#define YES __objc_yes' '#define NO __objc_no' '#endif' > "$shim/objc/objc.h"
sed -e 's|#include "\(objc[^"]*\.h\)"|#include <objc/\1>|' \
    -e 's|return object->class_pointer;|return ((struct objc_object *)(__bridge void *)object)->class_pointer;|' \
    "$gcc_include/objc/runtime.h" > "$shim/objc/runtime.h"
grep -q '__bridge void' "$shim/objc/runtime.h" || { echo "flags.sh: GCC's runtime.h changed; the ARC patch did not apply" >&2; exit 2; }

flags=(-std=c++20 -x objective-c++ -fobjc-runtime=gnustep-2.0 -fblocks -fobjc-arc -fobjc-exceptions -fexceptions)
# GNUstep's own defines (GNUSTEP, GNU_RUNTIME, ...) and its constant string class;
# its -I folders become -isystem.
for f in $(gnustep-config --objc-flags); do
  case "$f" in
    -D*|-fconstant-string-class=*) flags+=("$f") ;;
    -I*) [ -d "${f#-I}" ] && [ "${f#-I}" != . ] && flags+=(-isystem "${f#-I}") ;;
  esac
done
flags+=(-isystem "$shim" -idirafter "$gcc_include")
# GNUstep splits NSWindowCollectionBehavior's constants over two anonymous
# enums, so OR-ing them warns here; Apple's are one NS_OPTIONS enum.
flags+=(-Wno-deprecated-anon-enum-enum-conversion)
# Hide GNUstep's own extensions (NSString -stringByTrimmingSpaces, ...): a
# call that only GNUstep has must fail here as it would on a Mac.
flags+=(-DNO_GNUSTEP=1)
printf '%s\n' "${flags[@]}"
