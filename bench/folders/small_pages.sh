#!/usr/bin/env bash
# Many small pages, one process each: PAGES small saved pages (about 2 KB, a few image
# references), each in a folder of its own, SIBLINGS folders to a parent folder (10: many parents
# of few folders; 10000: one parent of many; empty folders make up the number when PAGES is
# smaller). Every page is converted by its own pagemend
# process (pagemend page.htm < a file holding Y: Y begins; the input has run out at the delete
# question, which keeps OLDWEB.HTM) through xargs, one at a time (-P1) and as many at once as there are
# processors (-P$(nproc)); beside it, the same xargs runs one `dd conv=fsync` process per page
# (a copy of the page that flushes it to the disk, the least a converter that keeps the page safe
# pays). The two are paired: each round runs both, in turn first, on pages put back as they were
# (untimed); the figures are the medians over the rounds of the wall time per page, of the CPU
# time (user + system) per page, and of the ratio pagemend / dd of each round.
#
#   bench/folders/small_pages.sh [SIBLINGS ...]     (default: 10 10000)
# Environment: VARNO_BINARY_DIR (default build/default, built when pagemend is missing),
#              BENCH_DIR (default a temporary folder, removed afterwards), PAGES (default 10000),
#              ROUNDS (default 3), JOBS (the -P values, default "1 $(nproc)").
# shellcheck source=bench/setup.sh
MEDIAN_DIGITS=4
source "$(dirname "$0")/../setup.sh"
pages="${PAGES:-10000}"
rounds="${ROUNDS:-3}"
jobs="${JOBS:-1 $(nproc)}"
siblings=("$@")
[ ${#siblings[@]} -gt 0 ] || siblings=(10 10000)
printf 'Y' > "$work/yes"
export bin yes="$work/yes"

# The pages, and the list of their folders.
make_pages() {
  python3 - "$1" "$pages" "$2" <<'PY'
import os, sys
root, pages, siblings = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
body = "".join('<p>Text of the holiday page, line %d. <img src="../pics/Photo%d.gif" alt="x"> '
               '<a href="More%d.html#top">more</a></p>\n' % (i, i, i) for i in range(20))
page = "<html><head><title>Page</title></head><body>\n" + body + "</body></html>\n"
with open(os.path.join(root, "folders"), "w") as folders:
    for n in range(pages):
        folder = os.path.join(root, "Group%d" % (n // siblings), "Page%d" % n)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "page.orig"), "w") as f:
            f.write(page)
        folders.write(folder + "\n")
# Fewer pages than siblings: empty folders stand in for the others.
for g in range((pages + siblings - 1) // siblings):
    for k in range(pages - g * siblings, siblings):
        os.makedirs(os.path.join(root, "Group%d" % g, "Other%d" % k), exist_ok=True)
PY
}

# Puts every page back as it was before a run.
restore() {
  xargs -P"$(nproc)" -n 200 sh -c 'for d; do rm -f "$d/OLDWEB.HTM" "$d/out"; \
    cp "$d/page.orig" "$d/page.htm"; done' _ < "$1/folders"
}

# One timed batch: appends "wall cpu" of the whole xargs to file $1.
batch() {
  local into=$1 list=$2 p=$3 what=$4
  local cmd
  if [ "$what" = pagemend ]; then
    cmd='cd "$1" && "$bin" page.htm < "$yes" >/dev/null 2>&1'
  else
    cmd='cd "$1" && dd if=page.htm of=out bs=1M conv=fsync status=none'
  fi
  /usr/bin/time -o "$work/time" -f "%e %U %S" xargs -P"$p" -I{} sh -c "$cmd" _ {} < "$list"
  awk '{printf "%.3f %.3f\n", $1, $2 + $3}' "$work/time" >> "$into"
}

printf '%-9s | %-4s | %-17s | %-17s | %s\n' "siblings" "-P" "pagemend / page" "dd fsync / page" \
  "pagemend / dd"
printf '%-9s | %-4s | %8s %8s | %8s %8s | %6s %6s\n' "" "" "wall ms" "cpu ms" "wall ms" "cpu ms" \
  "wall" "cpu"
for s in "${siblings[@]}"; do
  root="$work/siblings-$s"
  mkdir -p "$root"
  [ -f "$root/folders" ] || make_pages "$root" "$s"
  for p in $jobs; do
    rm -f "$work"/t-*
    for r in $(seq 1 "$rounds"); do
      order="pagemend dd"
      [ $((r % 2)) -eq 0 ] && order="dd pagemend"
      for what in $order; do
        restore "$root"
        sync
        batch "$work/t-$what" "$root/folders" "$p" "$what"
      done
    done
    paste "$work/t-pagemend" "$work/t-dd" |
      awk -v n="$pages" '{print $1 * 1000 / n, $2 * 1000 / n, $3 * 1000 / n, $4 * 1000 / n,
                              $1 / ($3 > 0 ? $3 : 0.001), $2 / ($4 > 0 ? $4 : 0.001)}' > "$work/t-all"
    col() { median "$work/t-all" "$1"; }
    printf '%-9s | %-4s | %8.3f %8.3f | %8.3f %8.3f | %6.2f %6.2f\n' "$s" "$p" "$(col 1)" "$(col 2)" \
      "$(col 3)" "$(col 4)" "$(col 5)" "$(col 6)"
  done
done
