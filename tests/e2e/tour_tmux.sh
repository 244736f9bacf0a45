#!/usr/bin/env bash
# The sample program's tour in a real terminal (tmux): the tour's menu, one facility (drive
# selection with the floppy drives mapped to folders) and back to the menu, then the end.
set -euo pipefail
BIN="${VARNO_BINARY_DIR:?}/examples/varnodemo"
sock="tour-$$"
session=tour
# t, screen, wait_for (about 10 seconds), the skip without tmux and the cleanup.
source "$(dirname "${BASH_SOURCE[0]}")/tmux_helpers.bash"
tmux_skip_if_missing "tour tmux"
[ -x "$BIN" ] || { echo "FAIL: $BIN not built"; exit 1; }
make_work tour
WORK=$work
fail() { echo "FAIL: $*"; echo "---- pane ----"; screen; exit 1; }
menu_key() {  # the character shown before a menu item's title
  local title
  title="$(printf '%s' "$1" | sed 's/[][\.*^$()+?{}|]/\\&/g')"
  screen | grep -oE "[0-9A-Z]  $title" | head -n 1 | cut -c1
}

# The floppy drives of the tour live in TMPDIR: a folder of this test's own.
t new-session -d -s tour -x 80 -y 25 \
  "env TERM=xterm-256color TMPDIR='$WORK' '$BIN'; echo \"EXIT=\$?\"; sleep 30"
wait_for "TOUR OF THE LIBRARY"
for item in "Windows and boxes" "Chooser and quit window" "Prompt lines and selection" \
            "Number input" "Field editor" "Drive selection" "Path creation" \
            "Memory report (F3)" "Text store and message files"; do
  [ -n "$(menu_key "$item")" ] || fail "no menu item: $item"
done

t send-keys -t tour "$(menu_key "Drive selection")"
wait_for " SELECT DRIVE "
wait_for "Drive (A) ----> 1 MEG+"
wait_for "Drive (B) ----> 720k"
wait_for "(S) SELECT OTHER"
t send-keys -t tour C        # no floppy drive of the list: ignored
t send-keys -t tour A
wait_for "Chosen: A"
[ -d "$WORK/varnodemo-floppy-A" ] || fail "drive A's folder was not made"
t send-keys -t tour Space
wait_for "TOUR OF THE LIBRARY"
t send-keys -t tour Escape
wait_for "EXIT=0"
echo "tour tmux: ok"
