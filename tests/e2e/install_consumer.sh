#!/usr/bin/env bash
# Installs the built project into a temporary prefix, then builds and runs a small outside
# program against it twice: through the CMake package and through pkg-config.
set -euo pipefail
build=${VARNO_BINARY_DIR:?}
src=${VARNO_SOURCE_DIR:?}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
for f in lib/libvarnolib.a lib/libplatform.a include/varnolib/varnolib.h \
         include/platform/platform.h lib/cmake/varnolib/varnolibConfig.cmake \
         lib/pkgconfig/varnolib.pc; do
  [ -e "$tmp/prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done

# A sanitizer build installs instrumented archives: the consumer must link the same runtime.
san=""
if grep -q '^VARNO_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
  san="-fsanitize=address,undefined"
fi

cmake -S "$src/examples/consumer" -B "$tmp/cmake-build" -G Ninja \
  -DCMAKE_PREFIX_PATH="$tmp/prefix" -DCMAKE_CXX_FLAGS="$san" >/dev/null
cmake --build "$tmp/cmake-build" >/dev/null
"$tmp/cmake-build/consumer"

PKG_CONFIG_PATH="$tmp/prefix/lib/pkgconfig" \
  c++ $san -o "$tmp/consumer-pc" "$src/examples/consumer/main.cpp" \
  $(PKG_CONFIG_PATH="$tmp/prefix/lib/pkgconfig" pkg-config --cflags --libs varnolib)
"$tmp/consumer-pc"
echo "install consumer: ok"
