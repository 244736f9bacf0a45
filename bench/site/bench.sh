#!/usr/bin/env bash
# Times pagemend --site side by side with copying the same site (`cp -r SOURCE OUTDIR && sync`),
# the least a tool that writes every file of the site again pays, on two sites:
#   generated  bench/site/make_site.py: PAGES pages of 5-100 KB of real markup (default 10,000)
#              and IMAGES pictures of 1-50 KB (default 50,000) in nested folders, names clashing
#   manual     a real documentation tree of this machine (default: the GLib, GObject and GIO
#              manuals of Debian's libglib2.0-doc, close to 400 pages), given by MANUAL_DIRS
# Each round runs, in turn and on a fresh output folder each (removed untimed), the copy,
# pagemend --site (flat) and pagemend --site --tree; the figures are the medians over the rounds
# of the wall time, the CPU time (user + system) and the peak memory (maximum resident set, from
# /usr/bin/time), and the medians of the rounds' ratios of pagemend's wall time to the copy's
# (paired: each ratio from one round, so that a drift of the machine's speed cancels), and the
# pages converted per second (pages / median wall time).
#
#   bench/site/bench.sh
# Environment: VARNO_BINARY_DIR (default build/default, built when pagemend is missing),
#              BENCH_DIR (default a temporary folder, removed afterwards; the generated site is
#              kept there and used again), RUNS (default 5), PAGES, IMAGES, MANUAL_DIRS
#              (blank-separated folders, each copied into the manual's root).
# shellcheck source=bench/setup.sh
source "$(dirname "$0")/../setup.sh"
runs="${RUNS:-5}"
pages="${PAGES:-10000}"
images="${IMAGES:-50000}"
manuals="/usr/share/gtk-doc/html/glib /usr/share/gtk-doc/html/gobject /usr/share/gtk-doc/html/gio"
read -r -a manual_dirs <<<"${MANUAL_DIRS:-$manuals}"

generated="$work/generated-$pages-$images"
if [ ! -d "$generated" ]; then
  echo "generating $pages pages and $images pictures in $generated ..."
  python3 "$here/bench/site/make_site.py" "$generated.part" --pages "$pages" --images "$images"
  mv "$generated.part" "$generated"
fi
manual="$work/manual"
if [ ! -d "$manual" ]; then
  mkdir "$manual.part"
  for dir in "${manual_dirs[@]}"; do
    [ -d "$dir" ] || { echo "no manual $dir (Debian's libglib2.0-doc)" >&2; exit 1; }
    cp -RL "$dir" "$manual.part/"
  done
  mv "$manual.part" "$manual"
fi

# One timed run of a shell command: appends "wall cpu peak_kB" to the file $1.
# The wall time is read around it in nanoseconds (/usr/bin/time's own is in hundredths).
timed() {
  local into=$1 cmd=$2 start end
  start=$(date +%s%N)
  /usr/bin/time -o "$work/time" -f "%U %S %M" bash -c "$cmd" >/dev/null 2>"$work/err" ||
    { cat "$work/err" >&2; echo "failed: $cmd" >&2; exit 1; }
  end=$(date +%s%N)
  awk -v ns=$((end - start)) '{printf "%.3f %.3f %d\n", ns / 1e9, $1 + $2, $3}' "$work/time" \
    >>"$into"
}

# The median of the ratios, round by round, of column 1 of file $1 to column 1 of file $2.
paired() {
  paste -d' ' "$1" "$2" | awk '{printf "%.2f\n", $1 / ($4 > 0 ? $4 : 0.001)}' >"$work/ratios"
  median "$work/ratios" 1
}

mb() { awk -v k="$1" 'BEGIN {printf "%.1fM", k / 1024}'; }

printf '%-9s %5s %5s | %-13s | %-20s | %-20s | %-11s | %s\n' "" "" "" "cp -r && sync" \
  "pagemend --site" "--site --tree" "ratio to cp" "pages/s"
printf '%-9s %5s %5s | %6s %6s | %6s %6s %6s | %6s %6s %6s | %5s %5s | %s\n' "site" "pages" "MB" \
  "wall" "cpu" "wall" "cpu" "peak" "wall" "cpu" "peak" "flat" "tree" "flat"
for name in generated manual; do
  site=$([ "$name" = generated ] && echo "$generated" || echo "$manual")
  count=$(find "$site" -type f \( -iname '*.htm' -o -iname '*.html' -o -iname '*.shtml' \
                                  -o -iname '*.xhtml' \) | wc -l)
  megabytes=$(du -sm "$site" | cut -f1)
  rm -f "$work"/t-*
  for _ in $(seq 1 "$runs"); do
    rm -rf "$work/out"
    sync
    timed "$work/t-cp" "cp -r '$site' '$work/out' && sync"
    rm -rf "$work/out"
    sync
    timed "$work/t-flat" "'$bin' --site -- '$site' '$work/out' </dev/null"
    rm -rf "$work/out"
    sync
    timed "$work/t-tree" "'$bin' --site --tree -- '$site' '$work/out' </dev/null"
  done
  rm -rf "$work/out"
  cw=$(median "$work/t-cp" 1) cc=$(median "$work/t-cp" 2)
  fw=$(median "$work/t-flat" 1) fc=$(median "$work/t-flat" 2) fk=$(median "$work/t-flat" 3)
  tw=$(median "$work/t-tree" 1) tc=$(median "$work/t-tree" 2) tk=$(median "$work/t-tree" 3)
  printf '%-9s %5s %5s | %6s %6s | %6s %6s %6s | %6s %6s %6s | %5s %5s | %s\n' "$name" \
    "$count" "$megabytes" "$cw" "$cc" "$fw" "$fc" "$(mb "$fk")" "$tw" "$tc" "$(mb "$tk")" \
    "$(paired "$work/t-flat" "$work/t-cp")" "$(paired "$work/t-tree" "$work/t-cp")" \
    "$(awk -v n="$count" -v w="$fw" 'BEGIN {printf "%.0f", n / (w > 0 ? w : 0.001)}')"
done
