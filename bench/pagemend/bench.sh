#!/usr/bin/env bash
# Converts generated saved web pages (20 MB and 200 MB of markup with many image and link tags)
# with pagemend in plain mode (printf 'Y' | pagemend page.htm: Y goes on; the input has run out
# at the delete question, which then keeps OLDWEB.HTM), side by side with
# `cat page > out`, `dd bs=256K` (a copy through read and write, where cat may copy inside the
# kernel) and a perl one-liner doing a comparable rewrite, and reports the best wall time of a
# few runs and pagemend's peak memory. pagemend runs twice: as it is (a large page converted in
# pieces on worker threads) and with VARNO_WORKERS=0 (all of it on the program's thread).
#
#   bench/pagemend/bench.sh [SIZE_MB ...]     (default: 20 200)
# Environment: VARNO_BINARY_DIR (default build/default, built when pagemend is missing),
#              BENCH_DIR (default a temporary folder, removed afterwards), RUNS (default 3).
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
build="${VARNO_BINARY_DIR:-$here/build/default}"
# The runs change directory: a relative build folder is taken from where the script was started.
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
bin="$build/pagemend/pagemend"
if [ ! -x "$bin" ]; then
  (cd "$here" && cmake --preset default >/dev/null && cmake --build --preset default --target pagemend)
fi
runs="${RUNS:-3}"
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(20 200)
if [ -n "${BENCH_DIR:-}" ]; then
  work="$BENCH_DIR"
  mkdir -p "$work"
else
  work="$(mktemp -d "${TMPDIR:-/tmp}/pagemend-bench.XXXXXX")"
  trap 'rm -rf "$work"' EXIT
fi

# The rewrite perl does: the first quoted value after <IMG or <A HREF loses its path and its
# fragment and gets an 8.3 name.
perl_rewrite='s{(<(?:img|a href)[^"]*")(?:[^"#:]*/)?([^"#:/.]{0,8})[^"#:/.]*(\.[^"#:/.]{0,3})?[^"#:]*(?:#[^"]*)?"}{$1$2$3"}gi'

# Best wall time (seconds) of a command over $runs runs; $prepare runs untimed before each.
best() {
  local prepare=$1 cmd=$2 b="" t
  for _ in $(seq 1 "$runs"); do
    eval "$prepare"
    local t0=$EPOCHREALTIME
    bash -c "$cmd" >/dev/null 2>&1 || true
    local t1=$EPOCHREALTIME
    t=$(awk "BEGIN{printf \"%.3f\", $t1 - $t0}")
    if [ -z "$b" ] || awk "BEGIN{exit !($t < $b)}"; then b=$t; fi
  done
  echo "$b"
}

printf '%-8s %9s %9s %13s %14s %9s %13s %18s\n' "page" "cat (s)" "dd (s)" "pagemend (s)" \
  "no workers (s)" "perl (s)" "pagemend/cat" "pagemend peak RSS"
for size in "${sizes[@]}"; do
  page="$work/page-$size.htm"
  [ -f "$page" ] || python3 "$here/bench/pagemend/make_page.py" "$size" "$page"
  dir="$work/run-$size"
  mkdir -p "$dir"
  prep="rm -f '$dir'/*; cp '$page' '$dir/page.htm'"
  t_cat=$(best "$prep" "cat '$dir/page.htm' > '$dir/out'")
  t_dd=$(best "$prep" "dd if='$dir/page.htm' of='$dir/out' bs=256K status=none")
  t_pm=$(best "$prep" "cd '$dir' && printf 'Y' | '$bin' page.htm")
  t_pm0=$(best "$prep" "cd '$dir' && printf 'Y' | VARNO_WORKERS=0 '$bin' page.htm")
  t_perl=$(best "$prep" "perl -pe '$perl_rewrite' '$dir/page.htm' > '$dir/out'")
  eval "$prep"
  (cd "$dir" && printf 'Y' | /usr/bin/time -o "$work/time" -f "%M" "$bin" page.htm >/dev/null)
  rss=$(tail -n 1 "$work/time")
  ratio=$(awk "BEGIN{printf \"%.2f\", $t_pm / ($t_cat > 0 ? $t_cat : 0.001)}")
  printf '%-8s %9s %9s %13s %14s %9s %13s %15s kB\n' "${size} MB" "$t_cat" "$t_dd" "$t_pm" \
    "$t_pm0" "$t_perl" "$ratio" "$rss"
done
