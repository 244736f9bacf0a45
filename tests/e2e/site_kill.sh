#!/usr/bin/env bash
# pagemend --site killed (SIGKILL) at random points of its run, several times over one OUTDIR,
# then run again to its end: OUTDIR is then what one uninterrupted run makes, byte for byte, and
# the source tree is unchanged (its digest before and after). Flat and --tree, on a generated
# site of a few hundred pages and a few thousand pictures (bench/site/make_site.py) with the
# sample site inside it. SITE_KILL_SEED repeats a run's kill points.
set -euo pipefail
. "$(dirname "$0")/site_helpers.bash"
need python3 python3 -c ''
seed=${SITE_KILL_SEED:-$$}
RANDOM=$seed
echo "$test_name: kill points from seed $seed (SITE_KILL_SEED=$seed repeats them)"
python3 "$src/bench/site/make_site.py" "$work/site" --pages 400 --images 3000 \
  --from "$src/examples/page" "$src/examples/site"
cp -R "$src/examples/site" "$work/site/sample"
before=$(digest "$work/site")
now_ms() { echo $(($(date +%s%N) / 1000000)); }
for mode in flat tree; do
  options=()
  [ "$mode" = flat ] || options=(--tree)
  start=$(now_ms)
  site_ok "$work/$mode.whole" "$work/site" "${options[@]}"
  took=$(($(now_ms) - start + 1))
  for round in 1 2 3 4 5 6; do
    "$bin" --site "${options[@]}" -- "$work/site" "$work/$mode" </dev/null >/dev/null 2>&1 &
    pid=$!
    # A point anywhere in a whole run's time (a round that finds OUTDIR part done ends sooner).
    sleep "$(awk -v ms=$((RANDOM % took)) 'BEGIN {printf "%.3f", ms / 1000}')"
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    held=$(find "$work/$mode" -type f 2>/dev/null | wc -l)
    echo "$test_name: $mode round $round: killed; OUTDIR holds $held files"
  done
  site_ok "$work/$mode" "$work/site" "${options[@]}"
  diff -r "$work/$mode.whole" "$work/$mode" >"$work/diff" ||
    { head -n 20 "$work/diff"; fail "$mode: the run after the kills left another OUTDIR"; }
done
[ "$(digest "$work/site")" = "$before" ] || fail "the source changed"
echo "$test_name: after the kills and a rerun OUTDIR is an uninterrupted run's, flat and as a tree"
