#!/usr/bin/env bash
# Installs the built project into a temporary prefix, then builds and runs programs against it
# exactly as the README's "Using varnolib in a program" section says: examples/consumer through
# the CMake package (its CMakeLists holds the README's lines and nothing that sets a standard),
# the same program with the README's pkg-config line, and the README's start-up lines.
set -euo pipefail
build=${VARNO_BINARY_DIR:?}
src=${VARNO_SOURCE_DIR:?}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/varno-consumer.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "install consumer: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
for f in lib/libvarnolib.a lib/libplatform.a include/varnolib/varnolib.h \
         include/platform/platform.h lib/cmake/varnolib/varnolibConfig.cmake \
         lib/pkgconfig/varnolib.pc; do
  [ -e "$tmp/prefix/$f" ] || fail "missing after install: $f"
done

# The package: each imported target names the include folder once, asks for C++20, and brings
# the thread library; the pkg-config file forces no language standard.
targets=$tmp/prefix/lib/cmake/varnolib/varnolibTargets.cmake
while IFS= read -r line; do
  n=$(grep -o '/include' <<<"$line" | wc -l)
  [ "$n" -le 1 ] || fail "include folder listed $n times: $line"
done < <(grep 'INTERFACE_INCLUDE_DIRECTORIES' "$targets")
grep -q 'INTERFACE_COMPILE_FEATURES "cxx_std_20"' "$targets" || fail "no C++20 in the targets"
grep -q 'Threads::Threads' "$targets" || fail "no thread library in the targets"
if grep -q -- '-std=' "$tmp/prefix/lib/pkgconfig/varnolib.pc"; then
  fail "the pkg-config file forces a language standard"
fi

# The README's lines, taken from the README itself.
readme=$src/README.md
section=$(sed -n '/^## Using varnolib in a program/,/^## /p' "$readme")
cmake_lines=$(awk '/^```cmake/{f=1;next} /^```/{f=0} f' <<<"$section")
startup=$(awk '/^```cpp/{f=1;next} /^```/{f=0} f' <<<"$section")
pc_line=$(grep -o 'c++ -std=[^`]*pkg-config[^`]*' <<<"$section" | head -n 1)
[ -n "$cmake_lines" ] && [ -n "$startup" ] && [ -n "$pc_line" ] || fail "README lines not found"

consumer=$src/examples/consumer
while IFS= read -r line; do
  [ -z "$line" ] || grep -qxF -- "$line" "$consumer/CMakeLists.txt" ||
    fail "examples/consumer/CMakeLists.txt lacks the README line: $line"
done <<<"$cmake_lines"
if grep -q 'CMAKE_CXX_STANDARD\|CMAKE_CXX_FLAGS\|-std=' "$consumer/CMakeLists.txt"; then
  fail "examples/consumer sets a language standard of its own"
fi

# A sanitizer build installs instrumented archives: the consumer must link the same runtime.
san=()
if grep -q '^VARNO_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
  san=(-fsanitize=address,undefined)
fi

cmake -S "$consumer" -B "$tmp/cmake-build" -G Ninja -DCMAKE_PREFIX_PATH="$tmp/prefix" \
  ${san:+-DCMAKE_CXX_FLAGS="${san[*]}"} >/dev/null
cmake --build "$tmp/cmake-build" >/dev/null
"$tmp/cmake-build/myprogram"

# The pkg-config line as written (a.out in the folder of main.cpp), only the sanitizer runtime
# added for an instrumented install.
c++() { command c++ "${san[@]}" "$@"; }
export PKG_CONFIG_PATH="$tmp/prefix/lib/pkgconfig"
mkdir "$tmp/pc" "$tmp/startup"
cp "$consumer/main.cpp" "$tmp/pc/main.cpp"
(cd "$tmp/pc" && eval "$pc_line" && ./a.out)

# The start-up lines compile as written and run: through a pipe they run in plain mode.
printf '%s\n' "$startup" >"$tmp/startup/main.cpp"
(cd "$tmp/startup" && eval "$pc_line" && ./a.out </dev/null >/dev/null) ||
  fail "the README's start-up lines did not build and run"
echo "install consumer: ok"
