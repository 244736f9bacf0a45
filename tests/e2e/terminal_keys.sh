#!/usr/bin/env bash
# Keys as terminals send them, through a real terminal (tmux) into the sample program's prompt-line
# section, which shows the last key it read: Ctrl+Alt+arrows give the Alt form, Alt-Minus and
# Alt-Equal, rxvt's and the Linux console's Shift-F3..F10 and rxvt's Ctrl-Shift forms, the Linux
# console's ESC Tab as Shift-Tab; ESC ESC stays two ESCs.
set -euo pipefail
build=${VARNO_BINARY_DIR:?}
demo="$build/examples/varnodemo"
sock="varno-keys-$$"
session=keys
# t, screen, wait_for (at most about 10 seconds), the skip without tmux and the cleanup.
source "$(dirname "${BASH_SOURCE[0]}")/tmux_helpers.bash"
tmux_skip_if_missing "terminal keys"
[ -x "$demo" ] || { echo "missing $demo"; exit 1; }

# The key of a menu item: the character shown before its title.
menu_key() {
  local key
  key=$(screen | grep -oE "[0-9A-Z]  $1" | head -n 1 | cut -c1)
  [ -n "$key" ] || { echo "no \"$1\" in the menu"; screen; exit 1; }
  t send-keys -t "$session" "$key"
}

t -f /dev/null new-session -d -s "$session" -x 80 -y 25 \
  "env TERM=xterm-256color VARNO_ESC_DELAY=50 '$demo'"
wait_for "Sample program"
menu_key "Prompt lines and selection"
wait_for "Prompt line and selection bar"
menu_key "Prompt line and selection bar"
wait_for "Move the bar with the arrows"

# check WHAT WANT BYTES...: the hex bytes sent as one write; the last key read must be WANT.
check() {
  local what=$1 want=$2
  shift 2
  t send-keys -t "$session" -H "$@"
  echo "$what"
  wait_for "Last key read:   $want" 30
  # Something else in between, so that the next check sees its own key arrive.
  t send-keys -t "$session" F2
  wait_for "Last key read:   extended key, scan code 60" 30
}

check "Ctrl+Alt+Left (xterm)" "extended key, scan code 155" 1b 5b 31 3b 37 44
check "Ctrl+Alt+Up (xterm)" "extended key, scan code 152" 1b 5b 31 3b 37 41
check "Ctrl+Alt+Shift+Right (xterm)" "extended key, scan code 157" 1b 5b 31 3b 38 43
check "Alt-Minus" "extended key, scan code 130" 1b 2d
check "Alt-Equal" "extended key, scan code 131" 1b 3d
check "Shift-F3 (rxvt, Linux console)" "extended key, scan code 86" 1b 5b 32 35 7e
check "Shift-F10 (rxvt, Linux console)" "extended key, scan code 93" 1b 5b 33 34 7e
check "Ctrl-Shift-F5 (rxvt)" "extended key, scan code 98" 1b 5b 32 38 5e
# Shift-Tab moves the bar back without being handed over, as the xterm form does: the prompt
# lines (with their colours) are as they were before Tab.
bar() { t capture-pane -p -e -t "$session" | sed -n 8,11p; }
# wait_bar same|moved: waits until the prompt lines are (or are no longer) as in $before.
wait_bar() {
  for _ in $(seq 1 30); do
    if [ "$1" = same ] && [ "$(bar)" = "$before" ]; then return 0; fi
    if [ "$1" = moved ] && [ "$(bar)" != "$before" ]; then return 0; fi
    sleep 0.1
  done
  echo "Shift-Tab as ESC Tab: the bar is not $1"
  screen
  exit 1
}
before=$(bar)
t send-keys -t "$session" Tab
wait_bar moved
t send-keys -t "$session" -H 1b 09
wait_bar same
screen | grep -qF "Move the bar with the arrows" || { echo "ESC Tab left the section"; exit 1; }
# ESC ESC: the first leaves the section, the second the group's menu, back on the first menu.
t send-keys -t "$session" -H 1b 1b
wait_for "TOUR OF THE LIBRARY"
screen | grep -qF "Prompt line and selection bar" && { echo "ESC ESC was one key"; exit 1; }
echo "PASS"
