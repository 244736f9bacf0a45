#!/usr/bin/env bash
# Installs the built project into a temporary prefix and compiles every header found there alone,
# in a file of its own that includes it twice, with -std=c++20 -Wall -Wextra -Werror and the
# include path pkg-config gives: so that no installed header needs another one included before it,
# includes a header that is not installed, reaches into the source tree or lacks its include guard.
# The headers a module's sources share among themselves (*_internal.h, *_detail.h) are not to be
# installed at all.
set -euo pipefail
build=${VARNO_BINARY_DIR:?}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/varno-headers.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "installed headers: $*" >&2; exit 1; }

prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
pc=$(find "$prefix" -name varnolib.pc -print -quit)
[ -n "$pc" ] || fail "no pkg-config file installed"
cflags=$(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --cflags varnolib)
cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
cxx=${cxx:-c++}

mapfile -t headers < <(cd "$prefix/include" && find . -name '*.h' | sed 's|^\./||' | sort)
[ ${#headers[@]} -gt 0 ] || fail "no headers installed"
for h in "${headers[@]}"; do
  case $h in
    *_internal.h | *_detail.h) fail "a header internal to its module is installed: $h" ;;
  esac
  printf '#include "%s"\n#include "%s"\n' "$h" "$h" >"$tmp/one.cpp"
  # shellcheck disable=SC2086 # the flags are words
  if ! "$cxx" -std=c++20 -Wall -Wextra -Werror $cflags -fsyntax-only "$tmp/one.cpp" \
       2>"$tmp/errors"; then
    cat "$tmp/errors" >&2
    fail "$h does not compile alone"
  fi
  # Every header of the project it pulls in comes from the install, not from another copy found
  # on the compiler's own search path.
  # shellcheck disable=SC2086
  "$cxx" -std=c++20 $cflags -MM "$tmp/one.cpp" | tr ' \\' '\n\n' | grep -E '/(platform|varnolib)/' |
    while IFS= read -r dep; do
      [[ $dep == "$prefix"/* ]] || fail "$h pulls in $dep, which is not in the install"
    done
done
echo "installed headers: ${#headers[@]} compile alone"
