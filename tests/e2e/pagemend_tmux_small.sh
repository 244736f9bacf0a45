#!/usr/bin/env bash
# A terminal made smaller than 80x25 while pagemend runs (tmux): at the first question and during
# the conversion one line says so, with the size needed and the size now; the program goes on as
# it was, and once the terminal is large enough again the whole screen is drawn afresh. The
# conversion is slowed down (VARNO_PACE_MS: each keyboard poll takes that many milliseconds) so
# that it is still running when the terminal shrinks.
set -euo pipefail
build=${VARNO_BINARY_DIR:?}
bin="$build/pagemend/pagemend"
sock="pagemend-small-$$"
session=small
# t, screen, wait_for, wait_gone, the skip without tmux and the cleanup.
source "$(dirname "${BASH_SOURCE[0]}")/tmux_helpers.bash"
tmux_skip_if_missing "pagemend tmux small"
[ -x "$bin" ] || { echo "missing $bin"; exit 1; }
make_work pmsmall
wait_tenths=300

line='<p>Some text here <IMG SRC="pictures/Photograph.JPEG"> and <A HREF="longpagename.html#s">x</A></p>'
perl -e 'print $ARGV[0] x $ARGV[1]' "$line"$'\r\n' 6000 > "$work/page.htm"
cp "$work/page.htm" "$work/original.htm"

runner="$work/runner.sh"
{
  echo '#!/usr/bin/env bash'
  printf 'cd %q\n' "$work"
  printf '%q page.htm\n' "$bin"
  printf 'echo $? > %q\n' "$work/status"
  echo 'echo "RUNNER: pagemend has ended"'
  echo 'sleep 60'
} > "$runner"
chmod +x "$runner"

fail() {
  echo "pagemend tmux small: $*"
  echo "---- screen ----"
  screen
  exit 1
}

notice="the terminal is 70x20 (columns x rows); the program needs 80x25"
frame_top="╔════════════════════════ Brimwick's Web page Converter ═══════════════════════╗"

# Shrinks the terminal: the line, and nothing of the program's screen; then back to 80x25: the
# whole screen again, its first row whole and `text` on it.
shrink_and_grow() {
  local text=$1
  t resize-window -t small -x 70 -y 20
  wait_for "$notice"
  if screen | grep -qF "Brimwick"; then fail "the screen is shown clipped"; fi
  t resize-window -t small -x 80 -y 25
  wait_gone "$notice"
  wait_for "$text"
  [ "$(screen | sed -n 1p)" = "$frame_top" ] || fail "the title frame is not drawn again"
}

t new-session -d -s small -x 80 -y 25 "env TERM=xterm-256color VARNO_PACE_MS=100 '$runner'"
wait_for "Begin checking file "
shrink_and_grow "Begin checking file "

# The answer typed while the terminal is small is taken as ever.
t send-keys -t small Y
wait_for "Reading character position:"
shrink_and_grow "Reading character position:"
[ ! -e "$work/OLDWEB.HTM" ] || fail "the conversion ended before the terminal shrank"

wait_for "Delete old Web file now saved as OLDWEB.HTM" 1200
t send-keys -t small N
wait_for "RUNNER: pagemend has ended"
[ "$(cat "$work/status")" = 0 ] || fail "status $(cat "$work/status")"
cmp -s "$work/OLDWEB.HTM" "$work/original.htm" || fail "OLDWEB.HTM is not the old page"
grep -qF 'SRC="Photogra.JPG"' "$work/page.htm" || fail "the page was not converted"
echo "pagemend tmux small: ok"
