#!/usr/bin/env bash
# ESC during the conversion in a real terminal (tmux): the quit window comes up; N carries the
# conversion on to DONE with every byte converted, Y ends the program with the page untouched.
# ESC is typed with the Y that starts the conversion; the page is small (about 400 KB) and each
# keyboard poll of the program takes 100 ms (VARNO_PACE_MS), so the conversion lasts a few seconds
# and is still running when the ESC counts as a key.
set -euo pipefail
build=${VARNO_BINARY_DIR:?}
bin="$build/pagemend/pagemend"
sock="pagemend-quit-$$"
session=q
# t, screen, wait_for, the skip without tmux and the cleanup.
source "$(dirname "${BASH_SOURCE[0]}")/tmux_helpers.bash"
tmux_skip_if_missing "pagemend quit tmux"
[ -x "$bin" ] || { echo "missing $bin"; exit 1; }
make_work pq
wait_tenths=600  # up to a minute: slow builds convert slowly

block='<P>The harbour <IMG SRC="images/Photograph_of_the_harbour.JPEG"> at dawn.</P>'$'\n'
out_block='<P>The harbour <IMG SRC="Photogra.JPG"> at dawn.</P>'$'\n'
count=5000
perl -e 'print $ARGV[0] x $ARGV[1]' "$block" "$count" > "$work/big.htm"
cp "$work/big.htm" "$work/original.htm"
size=$(stat -c %s "$work/big.htm")

start() {
  rm -f "$work/status"
  t new-session -d -s q -x 80 -y 25 \
    "cd '$work' && env TERM=xterm-256color VARNO_PACE_MS=100 '$bin' big.htm; echo \$? > '$work/status'; sleep 60"
  wait_for "Begin checking file"
  t send-keys -t q Y Escape
  wait_for "Quit EDITING  ?"
}

wait_status() {
  for _ in $(seq 1 600); do  # up to a minute: slow builds convert slowly
    [ -s "$work/status" ] && return 0
    sleep 0.1
  done
  echo "the program did not end"
  screen
  exit 1
}

# ESC, then N: the conversion carries on to the end.
start
t send-keys -t q N
wait_for "DONE"
screen | grep -qF "Reading character position:   $size " || { echo "not every byte read"; screen; exit 1; }
t send-keys -t q N
wait_status
[ "$(cat "$work/status")" = 0 ] || { echo "status $(cat "$work/status")"; exit 1; }
t kill-server
cmp -s "$work/OLDWEB.HTM" "$work/original.htm" || { echo "OLDWEB.HTM is not the old page"; exit 1; }
want=$(( ${#out_block} * count ))
[ "$(stat -c %s "$work/big.htm")" = "$want" ] || { echo "converted size $(stat -c %s "$work/big.htm") != $want"; exit 1; }
head -c ${#out_block} "$work/big.htm" | grep -qF 'SRC="Photogra.JPG"' || { echo "not converted"; exit 1; }
tail -c ${#out_block} "$work/big.htm" | grep -qF 'SRC="Photogra.JPG"' || { echo "end not converted"; exit 1; }

# ESC, then Y: the program ends, the page is untouched, the partial BWTEMP.WEB is removed.
mv "$work/OLDWEB.HTM" "$work/big.htm"
start
t send-keys -t q Y
wait_status
[ "$(cat "$work/status")" = 5 ] || { echo "quit: status $(cat "$work/status")"; exit 1; }
cmp -s "$work/big.htm" "$work/original.htm" || { echo "the page was changed"; exit 1; }
[ ! -e "$work/OLDWEB.HTM" ] || { echo "OLDWEB.HTM made"; exit 1; }
[ ! -e "$work/BWTEMP.WEB" ] || { echo "the partial BWTEMP.WEB was left behind"; exit 1; }
echo "pagemend quit tmux: ok"
