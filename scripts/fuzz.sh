#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer (leak detection on) and
# UndefinedBehaviorSanitizer and runs them side by side, each from its seed corpus.
#   scripts/fuzz.sh                 every target at once, for 60 seconds
#   FUZZ_SECONDS=600 scripts/fuzz.sh converter    one target, longer
#   FUZZ_RUNS=10000000 scripts/fuzz.sh            a fixed number of executions per target
#   FUZZ_JOBS=2 scripts/fuzz.sh     at most two targets at a time (default: all of them)
# With every target at once the whole run takes about FUZZ_SECONDS, however many cores there are
# (each target then gets a share of them). A target still running a while after its time is
# stopped and counts as failed; so does one input that takes longer than FUZZ_INPUT_TIMEOUT
# seconds (default 30). A failing build prints its log.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/fuzz
mkdir -p "$build"
if ! cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVARNO_FUZZ=ON -DVARNO_SANITIZE=ON -DVARNO_TESTS=OFF -DVARNO_BENCH=OFF >"$build/configure.log" 2>&1; then
  echo "fuzz: configuring failed:"; cat "$build/configure.log"; exit 1
fi
if ! cmake --build "$build" >"$build/build.log" 2>&1; then
  echo "fuzz: building failed:"; cat "$build/build.log"; exit 1
fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
seconds=${FUZZ_SECONDS:-60}
limit=(-max_total_time="$seconds")
[ -n "${FUZZ_RUNS:-}" ] && limit=(-runs="$FUZZ_RUNS")
jobs=${FUZZ_JOBS:-${#targets[@]}}
# A run bounded by executions has no time of its own: the guard then allows an hour.
guard=$((seconds + 120))
[ -n "${FUZZ_RUNS:-}" ] && guard=3600

export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/varno-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Runs one target in a corpus folder of its own; its log goes to build/fuzz/fuzz_<target>.log.
run_one() {
  local t=$1 work="$scratch/$1"
  mkdir -p "$work"
  [ -d "fuzz/corpus/$t" ] && cp -r "fuzz/corpus/$t/." "$work/"
  timeout -k 10 "$guard" "$build/fuzz/fuzz_$t" "${limit[@]}" -timeout="${FUZZ_INPUT_TIMEOUT:-30}" \
    -artifact_prefix="$build/crash_$t-" "$work" >"$build/fuzz_$t.log" 2>&1
}

declare -A pid_of=()
started=()
status=0
report() {
  local t=$1 log="$build/fuzz_$1.log"
  if wait "${pid_of[$t]}"; then
    echo "fuzz $t: $(grep -Eo 'Done [0-9]+ runs in [0-9]+ second' "$log" | tail -1)"
  else
    echo "fuzz $t: FAILED (see $log)"; tail -30 "$log"; status=1
  fi
}
for t in "${targets[@]}"; do
  [ -x "$build/fuzz/fuzz_$t" ] || { echo "fuzz $t: no such target"; status=1; continue; }
  # At most `jobs` at a time: wait for the oldest still running.
  if [ ${#started[@]} -ge "$jobs" ]; then
    report "${started[0]}"; started=("${started[@]:1}")
  fi
  run_one "$t" &
  pid_of[$t]=$!
  started+=("$t")
done
for t in "${started[@]}"; do report "$t"; done
exit $status
