#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer and UndefinedBehaviorSanitizer
# and runs each one from its seed corpus.
#   scripts/fuzz.sh                 every target for 60 seconds
#   FUZZ_SECONDS=600 scripts/fuzz.sh converter    one target, longer
#   FUZZ_RUNS=10000000 scripts/fuzz.sh            a fixed number of executions per target
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVARNO_FUZZ=ON -DVARNO_SANITIZE=ON -DVARNO_TESTS=OFF -DVARNO_BENCH=OFF >/dev/null
cmake --build "$build" >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
limit=(-max_total_time="${FUZZ_SECONDS:-60}")
[ -n "${FUZZ_RUNS:-}" ] && limit=(-runs="$FUZZ_RUNS")

export ASAN_OPTIONS=halt_on_error=1:detect_leaks=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
status=0
for t in "${targets[@]}"; do
  work=$(mktemp -d)
  [ -d "fuzz/corpus/$t" ] && cp -r "fuzz/corpus/$t/." "$work/"
  log="$build/fuzz_$t.log"
  if "$build/fuzz/fuzz_$t" "${limit[@]}" -artifact_prefix="$build/crash_$t-" "$work" >"$log" 2>&1; then
    echo "fuzz $t: $(grep -Eo 'Done [0-9]+ runs in [0-9]+ second' "$log" | tail -1)"
  else
    echo "fuzz $t: FAILED (see $log)"; tail -30 "$log"; status=1
  fi
  rm -rf "$work"
done
exit $status
