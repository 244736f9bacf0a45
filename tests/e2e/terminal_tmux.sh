#!/usr/bin/env bash
# The sample program in a real terminal (tmux), as a person sees and answers it: box glyphs,
# colours, a key round trip through the yes/no chooser, the monochrome rendering, a terminal too
# small, Ctrl-Z and fg, and the terminal given back clean after the end and after SIGTERM.
set -euo pipefail

BIN="${VARNO_BINARY_DIR:?}/examples/varnodemo"
sock="varno-e2e-term-$$"
session=e2e
# t, screen, wait_for and wait_gone (about 10 seconds), the skip without tmux and the cleanup.
source "$(dirname "${BASH_SOURCE[0]}")/tmux_helpers.bash"
tmux_skip_if_missing "terminal tmux"
[ -x "$BIN" ] || { echo "FAIL: $BIN not built"; exit 1; }
make_work term
WORK=$work

T() { t "$@"; }
fail() {
  echo "FAIL: $*"
  echo "---- pane ----"
  screen 2>/dev/null || true
  exit 1
}
screen_text() { screen; }
screen_sgr() { t capture-pane -p -e -t e2e; }
row_sgr() { screen_sgr | sed -n "${1}p"; }
flag() { T display-message -p -t e2e "$1"; }
# The key of a menu item: the character shown before its title.
menu_key() { screen_text | grep -oE "[0-9A-Z]  $1" | head -n 1 | cut -c1; }

# Each run goes through a small script that records the terminal modes before and after and
# prints the exit status with a marker the pane did not show before.
cat >"$WORK/run.sh" <<SCRIPT
echo \$\$ >"$WORK/runpid"
ulimit -c 0
stty -g >"$WORK/before"
"$BIN"
status=\$?
stty -g >"$WORK/after"
echo "DEMO-EXIT=\$status"
echo "\$status" >"$WORK/status"
SCRIPT

start_demo() {  # extra environment assignments as arguments
  rm -f "$WORK/status"
  T send-keys -t e2e "clear; env $* bash $WORK/run.sh" Enter
}
# Polls until the run has ended and checks its exit status.
wait_status() {
  local want="$1" i
  for ((i = 0; i < 200; i++)); do
    if [ -s "$WORK/status" ]; then
      local got
      got="$(cat "$WORK/status")"
      [ "$want" = nonzero ] && [ "$got" != 0 ] && return 0
      [ "$got" = "$want" ] && return 0
      fail "exit status $got, expected $want"
    fi
    sleep 0.05
  done
  fail "timed out waiting for the program to end"
}
expect_clean_terminal() {
  [ "$(flag '#{alternate_on}')" = 0 ] || fail "still in the alternate screen"
  [ "$(flag '#{cursor_flag}')" = 1 ] || fail "cursor left hidden"
  cmp -s "$WORK/before" "$WORK/after" || fail "terminal modes not restored"
  screen_text | grep -qF "Sample program" && fail "the program's screen is still shown"
  return 0
}

T -f /dev/null new-session -d -s e2e -x 80 -y 25 "env -i PATH=$PATH HOME=$WORK TERM=screen bash --norc --noprofile"
T set-option -g escape-time 0
T set-option -g default-terminal screen
T set-option -g status off
T set-window-option -g window-size manual
T resize-window -t e2e -x 80 -y 25
T send-keys -t e2e "PS1='$ '" Enter

# ---- The menu: box glyphs and colours ---------------------------------------------------------
start_demo TERM=screen-256color
wait_for "Sample program"
[ "$(flag '#{alternate_on}')" = 1 ] || fail "not drawn in the alternate screen"
screen_text | sed -n 1p | grep -qF "╔══════" || fail "no double box top line"
screen_text | sed -n 2p | grep -qE "^║.*║$" || fail "no double box sides"
screen_text | sed -n 3p | grep -qF "╚══════" || fail "no double box bottom line"
row_sgr 1 | grep -qF $'\e[97m' || fail "box not in bright white"
row_sgr 1 | grep -qF $'\e[44m' || fail "box not on blue"
screen_text | grep -qF "TOUR OF THE LIBRARY" || fail "no tour menu"
screen_sgr | grep -F "Windows and boxes" | grep -qF $'\e[47m' ||
  fail "the menu's bar is not on the first item"
screen_sgr | grep -F "Sample program" | grep -qF $'\e[93m' || fail "title not in yellow"

# The tour's menu leads to the chooser's group, whose menu lists the chooser.
group_key="$(menu_key "Chooser and quit window")"
[ -n "$group_key" ] || fail "the chooser's group is not in the menu"
T send-keys -t e2e "$group_key"
wait_for "Yes/no chooser"
chooser_key="$(menu_key "Yes/no chooser")"
[ -n "$chooser_key" ] || fail "the chooser is not in its group's menu"

# ---- A key round trip through the chooser -----------------------------------------------------
T send-keys -t e2e "$chooser_key"
wait_for "Do you like what you see?"
screen_sgr | grep -F "Do you like" | grep -qF $'\e[41m YES ' || fail "YES not highlighted"
T send-keys -t e2e N
wait_for "Answer: N"
screen_sgr | grep -F "Do you like" | grep -qF $'\e[41m NO ' || fail "NO not highlighted"
T send-keys -t e2e Space
wait_for "Sample program"
# Opens the chooser from the menu, answers it with the key $1, waits for the answer $2 to be
# shown and goes back to the menu.
answer_chooser() {
  T send-keys -t e2e "$chooser_key"
  wait_for "Do you like what you see?"
  T send-keys -t e2e "$1"
  wait_for "Answer: $2"
  T send-keys -t e2e Space
  wait_for "Sample program"
}
# Arrow keys (escape sequences through tmux) and a lone ESC.
answer_chooser Right N
answer_chooser Escape ESC

# ---- The end: the terminal as it was ----------------------------------------------------------
T send-keys -t e2e Escape
wait_for "TOUR OF THE LIBRARY"
T send-keys -t e2e Escape
wait_status 0
expect_clean_terminal

# ---- Ctrl-Z suspends with the terminal restored, fg redraws ------------------------------------
# The program runs as the shell's job itself here, so the shell reports the stop only after the
# program has given the terminal back.
T send-keys -t e2e "clear; TERM=screen-256color $BIN" Enter
wait_for "Sample program"
T send-keys -t e2e C-z
wait_for "Stopped"
[ "$(flag '#{alternate_on}')" = 0 ] || fail "suspended but still in the alternate screen"
[ "$(flag '#{cursor_flag}')" = 1 ] || fail "suspended with the cursor hidden"
T send-keys -t e2e "fg" Enter
wait_for "Sample program"
[ "$(flag '#{alternate_on}')" = 1 ] || fail "not back in the alternate screen after fg"
T send-keys -t e2e Escape
wait_gone "Sample program"
T send-keys -t e2e 'echo "ST=$?"' Enter
wait_for "ST=0"

# ---- SIGTERM ----------------------------------------------------------------------------------
start_demo TERM=screen-256color
wait_for "Sample program"
demo_pid="$(pgrep -P "$(cat "$WORK/runpid")" | head -1)"
[ -n "$demo_pid" ] || fail "no program process"
kill -TERM "$demo_pid"
wait_status 143
expect_clean_terminal

# ---- The other ending signals and a crash signal: the terminal is given back, then the
# signal's own action ends the program ----------------------------------------------------------
for sig in INT HUP QUIT SEGV; do
  start_demo TERM=screen-256color
  wait_for "Sample program"
  demo_pid="$(pgrep -P "$(cat "$WORK/runpid")" | head -1)"
  kill "-$sig" "$demo_pid"
  wait_status "$((128 + $(kill -l "$sig")))"
  expect_clean_terminal
done

# ---- SIGWINCH and SIGCONT redraw: text written over the screen by someone else goes away ----
start_demo TERM=screen-256color
wait_for "Sample program"
demo_pid="$(pgrep -P "$(cat "$WORK/runpid")" | head -1)"
pane_tty="$(flag '#{pane_tty}')"
for sig in WINCH CONT; do
  printf 'GARBAGE' >"$pane_tty"
  wait_for "GARBAGE"
  kill "-$sig" "$demo_pid"
  wait_gone "GARBAGE"
  screen_text | sed -n 1p | grep -qF "╔══════" || fail "not redrawn after SIG$sig"
done
T send-keys -t e2e Escape
wait_status 0
expect_clean_terminal

# ---- Monochrome: NO_COLOR ---------------------------------------------------------------------
start_demo TERM=screen-256color NO_COLOR=1
wait_for "Sample program"
screen_sgr | grep -qE $'\e\\[(3[0-7]|4[0-7]|9[0-7])m' && fail "colours sent with NO_COLOR"
screen_sgr | grep -F "Windows and boxes" | grep -qF $'\e[7m' ||
  fail "the menu's bar is not in reverse video"
T send-keys -t e2e "$(menu_key "Windows and boxes")"
wait_for "Colour and monochrome schemes"
T send-keys -t e2e "$(menu_key "Colour and monochrome schemes")"
wait_for "Monochrome scheme"
T send-keys -t e2e Space
wait_for "Colour and monochrome schemes"
T send-keys -t e2e Escape
wait_for "TOUR OF THE LIBRARY"
T send-keys -t e2e Escape
wait_status 0
expect_clean_terminal

# ---- A terminal smaller than 80x25 ------------------------------------------------------------
T resize-window -t e2e -x 70 -y 20
start_demo TERM=screen-256color
wait_status nonzero
screen_text | tr -d "\n" | grep -qF "the terminal is 70x20 (columns x rows); the program needs 80x25" ||
  fail "no reason given on stderr"
expect_clean_terminal
T resize-window -t e2e -x 80 -y 25

echo "PASS"
