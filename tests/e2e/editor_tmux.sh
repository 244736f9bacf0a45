#!/usr/bin/env bash
# A person edits the DATA-mode notes field of the sample program's field editor screen in a real
# terminal (tmux): arrows, Ins, typing in insert mode, End, Backspace and Alt-S, and sees the
# cells, the insert markers, the legend and afterwards the saved text and "CHANGED". Then the
# EDITOR-mode memo field is touched and saved unchanged: its line-list text comes back as it was,
# with an empty StatusWord.
set -euo pipefail
build=${VARNO_BINARY_DIR:?}
demo="$build/examples/varnodemo"
sock="varno-editor-$$"
session=edit
# t, screen, wait_for (at most about 10 seconds), the skip without tmux and the cleanup.
source "$(dirname "${BASH_SOURCE[0]}")/tmux_helpers.bash"
tmux_skip_if_missing "editor tmux"
[ -x "$demo" ] || { echo "missing $demo"; exit 1; }

row() { screen | sed -n "${1}p"; }

# Waits until row $1 equals $2 exactly (trailing blanks of the capture removed).
wait_row() {
  local n=$1 want=$2 got=""
  for _ in $(seq 1 100); do
    got=$(row "$n" | sed 's/[[:space:]]*$//')
    if [ "$got" = "$want" ]; then return 0; fi
    sleep 0.1
  done
  echo "row $n is:   [$got]"
  echo "expected:    [$want]"
  echo "---- screen ----"
  screen
  exit 1
}

t new-session -d -s edit -x 80 -y 25 "env TERM=xterm-256color VARNO_ESC_DELAY=50 '$demo'"
wait_for "Sample program"

# The menu item's key: the character before the title.
key=$(screen | grep -oE '[0-9A-Z]  Field editor' | head -n 1 | cut -c1)
[ -n "$key" ] || { echo "no Field editor item in the menu"; screen; exit 1; }
t send-keys -t edit "$key"
wait_for "Field editor: a data-entry screen"
wait_row 5 "  Name:          ( Ada Lovelace                   )"

# RETURN saves the one-row name field and the screen moves on to the notes field, which opens
# with its frame on rows 8 and 9 and the legend below it.
t send-keys -t edit Enter
wait_row 8 "( The quick brown fox jumps over the lazy dog."
wait_row 9 "                           )"
wait_row 10 " ALT-S=Save and Exit   ESC=Abort   F5=HELP   F2=MORE SPACE"

# Four cells right, insert mode on (the arrow markers appear), "very " typed in.
t send-keys -t edit Right Right Right Right
t send-keys -t edit IC
wait_row 8 "(→The quick brown fox jumps over the lazy dog."
wait_row 9 "                          ←)"
t send-keys -t edit v e r y Space
wait_row 8 "(→The very quick brown fox jumps over the lazy dog."

# Insert mode off again, End, then two Backspaces erase the blank after the text and the ".".
t send-keys -t edit IC
wait_row 8 "( The very quick brown fox jumps over the lazy dog."
t send-keys -t edit End BSpace BSpace
wait_row 8 "( The very quick brown fox jumps over the lazy dog"

# Alt-S saves: the field disappears with its legend, the screen shows the result.
t send-keys -t edit M-s
wait_for 'StatusWord: "CHANGED"   LastKey: Alt-S (scan code 31)'
wait_row 22 '  Text:       "The very quick brown fox jumps over the lazy dog"'
wait_row 8 "  The very quick brown fox jumps over the lazy dog"
wait_row 10 ""

# The password field is next: RETURN there (nothing typed) goes on to the EDITOR-mode memo
# field, which holds line-list text. End and Del touch it without changing a cell; Alt-S then
# hands the same line-list text back and StatusWord stays empty.
t send-keys -t edit Enter
wait_row 15 "( First line"
wait_row 16 "  Second line"
t send-keys -t edit End DC
t send-keys -t edit M-s
wait_for 'StatusWord: ""   LastKey: Alt-S (scan code 31)'
wait_row 22 '  Text:       "<254>First line<0>Second line<0>"'

# The name field is next: ESC there leaves the screen, ESC in the menu ends the program.
t send-keys -t edit Escape
wait_for "Sample program"
t send-keys -t edit Escape
for _ in $(seq 1 100); do
  t has-session -t edit 2>/dev/null || break
  sleep 0.1
done
if t has-session -t edit 2>/dev/null; then
  echo "the sample program did not end"
  exit 1
fi
echo "editor tmux: ok"
