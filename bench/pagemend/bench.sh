#!/usr/bin/env bash
# Converts generated saved web pages of realistic markup (bench/pagemend/make_page.py) with
# pagemend through a pipe (printf 'Y' | pagemend page.htm >/dev/null: Y begins; the input has run
# out at the delete question, which then keeps OLDWEB.HTM, so the figures are those of the
# conversion and the swap: an N typed there would add the chooser's 0.3-second pause), side by
# side in one run with `cat page > out`, with a copy that flushes its output to the disk as
# pagemend must before the swap (`dd bs=1M conv=fsync`: the least a converter that keeps the page
# safe pays) and with a perl one-liner doing a comparable rewrite. pagemend runs twice: as it is
# (a large page converted in pieces on worker threads) and with VARNO_WORKERS=0 (all of it on the
# program's thread). Each round runs every command once, on a fresh copy of the page (copied
# untimed); the figures are the medians over the rounds of each command's wall time, CPU time
# (user + system) and peak memory (maximum resident set, from /usr/bin/time), and the ratios of
# pagemend's medians to cat's.
#
#   bench/pagemend/bench.sh [SIZE_MB ...]     (default: 20 200)
# Environment: VARNO_BINARY_DIR (default build/default, built when pagemend is missing),
#              BENCH_DIR (default a temporary folder, removed afterwards), RUNS (default 5),
#              BENCH_FROM (folders of real saved pages, blank-separated: the pages are then built
#              from their markup, make_page.py --from, instead of generated).
# shellcheck source=bench/setup.sh
source "$(dirname "$0")/../setup.sh"
runs="${RUNS:-5}"
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(20 200)

# The rewrite perl does: a SRC, LOWSRC, HREF or BACKGROUND value loses its path and its fragment
# and gets an 8.3 name.
cat > "$work/rewrite.pl" <<'PERL'
s{(\s(?:src|lowsrc|href|background)\s*=\s*["']?)(?:[^"'\s>#:]*/)?([^"'\s>#:/.]{0,8})[^"'\s>#:/.]*(\.[^"'\s>#:/.]{0,3})?[^"'\s>#:]*(?:\#[^"'\s>]*)?}{$1$2$3}gi;
PERL

# One timed run of a shell command: appends "wall cpu peak_kB" to the file $1.
timed() {
  local into=$1 cmd=$2
  /usr/bin/time -o "$work/time" -f "%e %U %S %M" bash -c "$cmd" >/dev/null 2>&1 || true
  awk '{printf "%.3f %.3f %d\n", $1, $2 + $3, $4}' "$work/time" >> "$into"
}

ratio() { awk "BEGIN{printf \"%.2f\", $1 / ($2 > 0 ? $2 : 0.001)}"; }

printf '%-8s | %-13s | %-13s | %-23s | %-13s | %-7s | %-17s\n' "" "cat" "dd fsync" "pagemend" \
  "no workers" "perl" "pagemend / cat"
printf '%-8s | %6s %6s | %6s %6s | %6s %6s %9s | %6s %6s | %7s | %8s %8s\n' "page" "wall" "cpu" \
  "wall" "cpu" "wall" "cpu" "peak" "wall" "cpu" "wall" "wall" "cpu"
for size in "${sizes[@]}"; do
  page="$work/page-$size${BENCH_FROM:+-real}.htm"
  if [ ! -f "$page" ]; then
    # shellcheck disable=SC2086  # the folders are blank-separated on purpose
    python3 "$here/bench/pagemend/make_page.py" "$size" "$page" ${BENCH_FROM:+--from $BENCH_FROM}
  fi
  dir="$work/run-$size"
  mkdir -p "$dir"
  rm -f "$work"/t-*
  fresh="rm -f '$dir'/*; cp '$page' '$dir/page.htm'"
  for _ in $(seq 1 "$runs"); do
    eval "$fresh"
    timed "$work/t-cat" "cat '$dir/page.htm' > '$dir/out'"
    eval "$fresh"
    timed "$work/t-dd" "dd if='$dir/page.htm' of='$dir/out' bs=1M conv=fsync status=none"
    eval "$fresh"
    timed "$work/t-pm" "cd '$dir' && printf 'Y' | '$bin' page.htm >/dev/null"
    eval "$fresh"
    timed "$work/t-pm0" "cd '$dir' && printf 'Y' | VARNO_WORKERS=0 '$bin' page.htm >/dev/null"
    eval "$fresh"
    timed "$work/t-perl" "perl -p '$work/rewrite.pl' '$dir/page.htm' > '$dir/out'"
  done
  cw=$(median "$work/t-cat" 1) cc=$(median "$work/t-cat" 2)
  dw=$(median "$work/t-dd" 1) dc=$(median "$work/t-dd" 2)
  pw=$(median "$work/t-pm" 1) pc=$(median "$work/t-pm" 2) pk=$(median "$work/t-pm" 3)
  zw=$(median "$work/t-pm0" 1) zc=$(median "$work/t-pm0" 2)
  lw=$(median "$work/t-perl" 1)
  printf '%-8s | %6s %6s | %6s %6s | %6s %6s %6s kB | %6s %6s | %7s | %8s %8s\n' "${size} MB" \
    "$cw" "$cc" "$dw" "$dc" "$pw" "$pc" "$pk" "$zw" "$zc" "$lw" "$(ratio "$pw" "$cw")" \
    "$(ratio "$pc" "$cc")"
  rm -f "$dir"/*
done
