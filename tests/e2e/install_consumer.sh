#!/usr/bin/env bash
# Installs the built project into a temporary prefix, then builds and runs programs against it
# exactly as the README's "Using varnolib in a program" and "Testing a program of the line"
# sections say: examples/consumer and its test through the CMake package (its CMakeLists holds
# the README's lines and nothing that sets a standard), the same program and test with the
# README's pkg-config lines, and the README's start-up lines. The test's code in the README is an
# excerpt of the consumer's test file, line for line; the program itself signs its guest book
# through a pipe.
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

testing=$(sed -n '/^## Testing a program of the line/,/^## /p' "$readme")
test_cmake_lines=$(awk '/^```cmake/{f=1;next} /^```/{f=0} f' <<<"$testing")
test_code=$(awk '/^```cpp/{f=1;next} /^```/{f=0} f' <<<"$testing")
test_pc_line=$(grep -o 'c++ -std=[^`]*guestbook_test.cpp[^`]*' <<<"$testing" | head -n 1)
[ -n "$test_cmake_lines" ] && [ -n "$test_code" ] && [ -n "$test_pc_line" ] ||
  fail "README test lines not found"

consumer=$src/examples/consumer
while IFS= read -r line; do
  [ -z "$line" ] || grep -qxF -- "$line" "$consumer/CMakeLists.txt" ||
    fail "examples/consumer/CMakeLists.txt lacks the README line: $line"
done <<<"$cmake_lines"$'\n'"$test_cmake_lines"
[[ $(cat "$consumer/guestbook_test.cpp") == *"$test_code"* ]] ||
  fail "the README's test code is not an excerpt of examples/consumer/guestbook_test.cpp"
if grep -q 'CMAKE_CXX_STANDARD\|CMAKE_CXX_FLAGS\|-std=' "$consumer/CMakeLists.txt"; then
  fail "examples/consumer sets a language standard of its own"
fi

# A sanitizer build installs instrumented archives: the consumer must link the same runtime.
san=()
if grep -q '^VARNO_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
  san=(-fsanitize=address,undefined)
fi

# The guest book run through a pipe in a scratch folder: the menu's S, the name, RETURN for the
# field and a last RETURN for the thanks; it ends with 0 and GUESTS.TXT holds the name.
sign() {
  local dir=$tmp/run-$2
  mkdir "$dir"
  if ! (cd "$dir" && printf 'S\nAnn\n\n\n' | "$1" >out 2>&1); then
    cat "$dir/out" >&2
    fail "the guest book built $2 did not sign"
  fi
  printf 'Ann\r\n' | cmp -s - "$dir/GUESTS.TXT" || fail "GUESTS.TXT of the $2 build is wrong"
  grep -q 'Thank you, Ann\.' "$dir/out" || fail "the guest book built $2 gave no thanks"
}

cmake -S "$consumer" -B "$tmp/cmake-build" -G Ninja -DCMAKE_PREFIX_PATH="$tmp/prefix" \
  ${san:+-DCMAKE_CXX_FLAGS="${san[*]}"} >/dev/null
cmake --build "$tmp/cmake-build" >/dev/null
ctest --test-dir "$tmp/cmake-build" --output-on-failure >"$tmp/ctest.out" ||
  { cat "$tmp/ctest.out" >&2; fail "the consumer's test failed (CMake build)"; }
sign "$tmp/cmake-build/myprogram" with-cmake

# The pkg-config lines as written (a.out in the folder of the sources), only the sanitizer
# runtime added for an instrumented install.
c++() { command c++ "${san[@]}" "$@"; }
export PKG_CONFIG_PATH="$tmp/prefix/lib/pkgconfig"
mkdir "$tmp/pc" "$tmp/startup"
cp -R "$consumer"/. "$tmp/pc"
(cd "$tmp/pc" && eval "$pc_line") || fail "the README's pkg-config line did not build the program"
sign "$tmp/pc/a.out" with-pkg-config
(cd "$tmp/pc" && eval "$test_pc_line" && ./a.out >"$tmp/pc-test.out") ||
  { cat "$tmp/pc-test.out" >&2; fail "the consumer's test failed (pkg-config build)"; }

# The start-up lines compile as written and run: through a pipe they run in plain mode.
printf '%s\n' "$startup" >"$tmp/startup/main.cpp"
(cd "$tmp/startup" && eval "$pc_line" && ./a.out </dev/null >/dev/null) ||
  fail "the README's start-up lines did not build and run"
echo "install consumer: ok"
