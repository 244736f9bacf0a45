#!/usr/bin/env bash
# Compares the message-file lookup with grep over the same 100 MB file.
#   bench/textstore/compare_grep.sh <build dir>
# Runs the Lookup benchmark with its files kept in a folder, then times grep finding the last
# section's header and its key line in the same file.
set -euo pipefail
build=${1:?build directory}
dir=$(mktemp -d "${TMPDIR:-/tmp}/varno_textstore_grep_XXXXXX")
trap 'rm -rf "$dir"' EXIT
VARNO_BENCH_DIR=$dir "$build/bench/textstore/bench_textstore" --benchmark_filter='BM_Lookup/100' \
  --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
file=$dir/MSG100.MSG
last=$(grep -c '^\[Section' "$file")
header=$(printf '[Section%07d]' $((last - 1)))
echo "grep over $(stat -c %s "$file") bytes for $header and its Key7 line:"
for i in 1 2 3; do
  /usr/bin/time -f "  grep: %e s elapsed, %M KB peak" \
    grep -F -A 10 "$header" "$file" | grep -F -m 1 'Key7=' >/dev/null
done
