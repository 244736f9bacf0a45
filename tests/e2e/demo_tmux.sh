#!/usr/bin/env bash
# The sample program in a real terminal (tmux), for what a user of it met: F3 at a menu, path
# creation, a menu number typed in one burst, a hint line that fits, and the temporary folder
# left clean at the end.
set -euo pipefail
BIN="${VARNO_BINARY_DIR:?}/examples/varnodemo"
[ -x "$BIN" ] || { echo "FAIL: $BIN not built"; exit 1; }
sock="demo-$$"
session=demo
. "$(dirname "$0")/tmux_helpers.bash"
tmux_skip_if_missing demo_tmux
work="$(mktemp -d "${TMPDIR:-/tmp}/varno-demo.XXXXXX")"
fail() { echo "FAIL: $*"; echo "---- pane ----"; screen; exit 1; }
menu_key() {  # the character shown before a menu item's title
  local title
  title="$(printf '%s' "$1" | sed 's/[][\.*^$()+?{}|]/\\&/g')"
  screen | grep -oE "[0-9A-Z]  $title" | head -n 1 | cut -c1
}
pick() { local k; k="$(menu_key "$1")"; [ -n "$k" ] || fail "no menu item: $1"; t send-keys -t "$session" "$k"; }

mkdir "$work/tmp"
t new-session -d -s "$session" -x 80 -y 25 \
  "env TERM=xterm-256color TMPDIR='$work/tmp' '$BIN'; echo \"EXIT=\$?\"; sleep 30"
wait_for "TOUR OF THE LIBRARY"

# The memory report closed at the first menu goes back to that menu; the program goes on.
t send-keys -t "$session" F3
wait_for "FAR MEMORY"
t send-keys -t "$session" x
sleep 0.5
screen | grep -q "EXIT=" && fail "closing the memory report ended the program"
wait_for "TOUR OF THE LIBRARY"
screen | grep -q "FAR MEMORY" && fail "the memory report stayed open"

# Path creation names a real path, creates it on YES and says so; the folder goes afterwards.
pick "Path creation"
wait_for "Path: C:"
wait_for "does not exit."
t send-keys -t "$session" Enter
wait_for "Created; now in"
[ -d "$work/tmp/VARNODEMO-PATHS/NEW/SUB" ] || fail "path creation said Created but made nothing"
t send-keys -t "$session" x
wait_for "TOUR OF THE LIBRARY"
[ ! -e "$work/tmp/VARNODEMO-PATHS" ] || fail "the created path was left behind"

# A menu number typed in one burst keeps its second digit.
pick "Number input"
wait_for "Sample program: Number input"
pick "Menu numbers"
wait_for "Type the number of an item."
t send-keys -t "$session" 12
wait_for "item number 12"
t send-keys -t "$session" x
wait_for "Sample program: Number input"
t send-keys -t "$session" Escape
wait_for " TOUR OF THE LIBRARY "

# The prompt line section's hint fits on the screen.
pick "Prompt lines and selection"
wait_for "Sample program: Prompt lines and selection"
pick "Prompt line and selection bar"
wait_for "RETURN picks the item."
t send-keys -t "$session" Escape
wait_for "Sample program: Prompt lines and selection"
t send-keys -t "$session" Escape
wait_for " TOUR OF THE LIBRARY "

# Drive A's folder is there while drive selection runs and goes with it.
pick "Drive selection"
wait_for " SELECT DRIVE "
[ -d "$work/tmp/varnodemo-floppy-A" ] || fail "drive A's folder was not made"
t send-keys -t "$session" Escape
wait_for "Press (ANY KEY) to continue"
t send-keys -t "$session" x
wait_for " TOUR OF THE LIBRARY "

t send-keys -t "$session" Escape
wait_for "EXIT=0"
left="$(ls -A "$work/tmp")"
[ -z "$left" ] || fail "left in the temporary folder: $left"
echo "demo tmux: ok"
