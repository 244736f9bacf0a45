#!/usr/bin/env bash
# Look-ups in one big folder: a page in a folder of FILES image files whose references name REFS
# of them (each file once, spelled as on the disk), listed with `pagemend --plan` (which resolves
# every reference through the DOS view, whose names are in capitals, so each look-up is one
# without case). The figures are the medians over RUNS runs of the wall time and CPU time (user +
# system) of the whole process, and the CPU time per reference. A look-up that read the whole
# folder would make the time grow with FILES x REFS; one on a table of the folder's names grows
# with FILES + REFS.
#
#   bench/folders/big_folder.sh [FILES [REFS ...]]     (default: 100000 files; 2500 20000 100000)
# Environment: VARNO_BINARY_DIR (default build/default, built when pagemend is missing),
#              BENCH_DIR (default a temporary folder, removed afterwards), RUNS (default 5).
# shellcheck source=bench/setup.sh
MEDIAN_DIGITS=4
source "$(dirname "$0")/../setup.sh"
runs="${RUNS:-5}"
files="${1:-100000}"
shift || true
refs=("$@")
[ ${#refs[@]} -gt 0 ] || refs=(2500 20000 100000)
folder="$work/Big"
mkdir -p "$folder"
# The files, p0000000.gif ... (empty: only their names are looked up; each its own 8.3 name).
python3 - "$folder" "$files" <<'PY'
import os, sys
folder, n = sys.argv[1], int(sys.argv[2])
for i in range(n):
    p = os.path.join(folder, "p%07d.gif" % i)
    if not os.path.exists(p):
        open(p, "wb").close()
PY

printf '%-8s | %-8s | %8s %8s | %12s\n' "files" "refs" "wall s" "cpu s" "cpu us/ref"
for n in "${refs[@]}"; do
  python3 - "$folder/page.htm" "$files" "$n" <<'PY'
import sys
page, files, n = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
with open(page, "w") as f:
    f.write("<html><body>\n")
    for i in range(n):
        f.write('<p><img src="p%07d.gif"></p>\n' % (i * files // n))
    f.write("</body></html>\n")
PY
  rm -f "$work/t"
  for _ in $(seq 1 "$runs"); do
    /usr/bin/time -o "$work/time" -f "%e %U %S" \
      bash -c "cd '$folder' && '$bin' --plan page.htm >/dev/null" 2>/dev/null || true
    awk '{printf "%.3f %.3f\n", $1, $2 + $3}' "$work/time" >> "$work/t"
  done
  wall=$(median "$work/t" 1) cpu=$(median "$work/t" 2)
  printf '%-8s | %-8s | %8s %8s | %12s\n' "$files" "$n" "$wall" "$cpu" \
    "$(awk "BEGIN{printf \"%.1f\", $cpu * 1e6 / $n}")"
done
