#!/usr/bin/env bash
# Several runs in one folder at once (plain mode): pages of one folder converted by xargs -P with
# random answers end with every page its own conversion and every old page kept or deleted as
# answered; one page converted by two runs at once ends converted, its old page kept once.
set -euo pipefail
build=${VARNO_BINARY_DIR:?}
bin="$build/pagemend/pagemend"
[ -x "$bin" ] || { echo "missing $bin"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/pagemend-together.XXXXXX")
trap 'rm -rf "$work"' EXIT
seed=${SEED:-$RANDOM}
RANDOM=$seed

fail() { echo "pagemend together (seed $seed): $*"; exit 1; }

pages=12
mkdir -p "$work/alone" "$work/shared"
# Each page its own bytes, large enough (about 400 KB) that the runs overlap.
for i in $(seq 1 "$pages"); do
  line="<p>page $i <IMG SRC=\"pictures/Photograph$i.JPEG\"> <A HREF=\"longpagename$i.html#s\">x</A></p>"
  perl -e 'print $ARGV[0] x $ARGV[1]' "$line"$'\r\n' 5000 > "$work/original$i.htm"
  cp "$work/original$i.htm" "$work/shared/page$i.htm"
  # What the page becomes when it is converted alone.
  cp "$work/original$i.htm" "$work/alone/page$i.htm"
  (cd "$work/alone" && printf 'YY' | "$bin" "page$i.htm" > /dev/null) || fail "alone $i"
  cp "$work/alone/page$i.htm" "$work/expected$i.htm"
done
cmp -s "$work/original1.htm" "$work/expected1.htm" && fail "the page is not changed by a conversion"

# Random answers to the delete question, at most 10 of them N (OLDWEB.HTM and OLDWEB1.HTM ...
# OLDWEB9.HTM can keep that many).
kept=0
for i in $(seq 1 "$pages"); do
  if [ $((RANDOM % 2)) = 0 ] && [ "$kept" -lt 10 ]; then
    echo N > "$work/answer$i"
    kept=$((kept + 1))
  else
    echo Y > "$work/answer$i"
  fi
done

export work bin
seq 1 "$pages" | xargs -P "$pages" -I{} sh -c '
  cd "$work/shared" || exit 1
  status=0
  printf "Y%s" "$(cat "$work/answer{}")" | "$bin" "page{}.htm" > "$work/out{}" 2> "$work/err{}" || status=$?
  echo "$status" > "$work/status{}"
'

for i in $(seq 1 "$pages"); do
  [ "$(cat "$work/status$i")" = 0 ] || fail "page $i: status $(cat "$work/status$i"): $(cat "$work/err$i")"
  cmp -s "$work/shared/page$i.htm" "$work/expected$i.htm" || fail "page $i is not its own conversion"
  copies=0
  for old in "$work"/shared/OLDWEB*.HTM; do
    [ -e "$old" ] || continue
    if cmp -s "$old" "$work/original$i.htm"; then copies=$((copies + 1)); fi
  done
  if [ "$(cat "$work/answer$i")" = N ]; then
    [ "$copies" = 1 ] || fail "page $i: answered N, its old page kept $copies times"
  else
    [ "$copies" = 0 ] || fail "page $i: answered Y, its old page kept $copies times"
  fi
done
[ "$(find "$work/shared" -name 'OLDWEB*.HTM' | wc -l)" = "$kept" ] || fail "more old copies than answers N"
[ ! -e "$work/shared/BWTEMP.WEB" ] || fail "BWTEMP.WEB left behind"
echo "pagemend together: $pages pages, $kept kept, ok"

# One page, two runs at once: converted, the old page kept once, the second run's old page is
# the first run's conversion.
mkdir -p "$work/twice"
cp "$work/original1.htm" "$work/twice/page.htm"
for n in 1 2; do
  (cd "$work/twice" && printf 'YN' | "$bin" page.htm > "$work/twice-out$n" 2> "$work/twice-err$n";
   echo $? > "$work/twice-status$n") &
done
wait
for n in 1 2; do
  [ "$(cat "$work/twice-status$n")" = 0 ] || fail "twice, run $n: status $(cat "$work/twice-status$n")"
done
cmp -s "$work/twice/page.htm" "$work/expected1.htm" || fail "twice: the page is not its conversion"
originals=0
conversions=0
for old in "$work"/twice/OLDWEB*.HTM; do
  if cmp -s "$old" "$work/original1.htm"; then originals=$((originals + 1)); fi
  if cmp -s "$old" "$work/expected1.htm"; then conversions=$((conversions + 1)); fi
done
[ "$originals" = 1 ] && [ "$conversions" = 1 ] ||
  fail "twice: $originals old pages and $conversions conversions kept"
[ ! -e "$work/twice/BWTEMP.WEB" ] || fail "twice: BWTEMP.WEB left behind"
echo "pagemend together: one page twice, ok"

# A run that finds the folder held says so in plain mode too, waits, and converts once it is free.
if command -v flock > /dev/null; then
  mkdir -p "$work/held"
  cp "$work/original1.htm" "$work/held/page.htm"
  flock "$work/held" sleep 1 &
  holder=$!
  sleep 0.2
  status=0
  (cd "$work/held" && printf 'YY' | "$bin" page.htm > "$work/held-out" 2> "$work/held-err") || status=$?
  wait "$holder"
  [ "$status" = 0 ] || fail "held: status $status"
  grep -qF "Waiting: another run of the converter works in this folder" "$work/held-out" ||
    fail "held: the wait was not shown"
  cmp -s "$work/held/page.htm" "$work/expected1.htm" || fail "held: the page is not its conversion"
  echo "pagemend together: a held folder waited for, ok"
fi
