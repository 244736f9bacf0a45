#!/usr/bin/env bash
# The sample program run through pipes (the plain backend): its text transcript, keys answered
# in order, ESC once the input has run out, and no terminal control bytes in the text.
set -euo pipefail

BIN="${VARNO_BINARY_DIR:?}/examples/varnodemo"
[ -x "$BIN" ] || { echo "FAIL: $BIN not built"; exit 1; }
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
fail() {
  echo "FAIL: $*"
  [ -f "$WORK/out" ] && cat "$WORK/out"
  exit 1
}
run() {  # input bytes (printf format); sets status, transcript in $WORK/out
  status=0
  printf "$1" | timeout 30 "$BIN" >"$WORK/out" 2>"$WORK/err" || status=$?
}
# The text of screen n of the transcript.
screen_n() { awk -v n="$1" '/^=== screen [0-9]+ ===$/ {s++; next} s == n' "$WORK/out"; }

# ESC at the menu ends at once: the menu, then the last screen with the menu closed.
run '\033'
[ "$status" = 0 ] || fail "ESC at the menu ended with status $status"
[ "$(grep -c '^=== screen [0-9]* ===$' "$WORK/out")" = 2 ] || fail "expected two screens"
screen_n 2 | grep -qF "TOUR OF THE LIBRARY" && fail "the menu was not closed at the end"
screen_n 1 | grep -qF "Sample program" || fail "no menu"
screen_n 1 | sed -n 1p | grep -qF "╔══════" || fail "no box glyphs in the text"
[ "$(screen_n 1 | wc -l)" = 25 ] || fail "a screen is not 25 lines"
screen_n 1 | grep -qF "TOUR OF THE LIBRARY" || fail "no tour menu"
# The key of a menu item on screen n: the character shown before its title.
menu_key() { screen_n "$1" | grep -oE "[0-9A-Z]  $2" | head -n 1 | cut -c1; }
group_key="$(menu_key 1 "Chooser and quit window")"
[ -n "$group_key" ] || fail "the chooser's group is not in the menu"
run "${group_key}"
chooser_key="$(menu_key 2 "Yes/no chooser")"
[ -n "$chooser_key" ] || fail "the chooser is not in its group's menu"
chooser_key="${group_key}${chooser_key}"

# A round trip: the chooser, N, a key to go back, ESC to the first menu, ESC to end.
run "${chooser_key}N \\033\\033"
[ "$status" = 0 ] || fail "status $status"
grep -qE '^  Do you like what you see\?  YES  NO$' "$WORK/out" || fail "no chooser line"
grep -qF "Answer: N" "$WORK/out" || fail "the answer N did not arrive"
# Screens are numbered in order and each one differs from the one before.
grep '^=== screen' "$WORK/out" | awk '{ if ($3 != NR) exit 1 }' || fail "screens not numbered 1, 2, ..."
[ "$(grep -c '^=== screen' "$WORK/out")" -ge 4 ] || fail "expected menu, chooser, answer, menu"
screen_n "$(grep -c '^=== screen' "$WORK/out")" | grep -qF "Sample program" ||
  fail "the last screen is not the menu"
# Plain text: no escape or bell bytes, no trailing blanks.
grep -q $'[\e\a]' "$WORK/out" && fail "control bytes in the transcript"
grep -q ' $' "$WORK/out" && fail "trailing blanks in the transcript"

# The input runs out in the chooser: the chooser, the key wait and the menu get ESC.
run "${chooser_key}"
[ "$status" = 0 ] || fail "status $status at the end of input"
grep -qF "Answer: ESC" "$WORK/out" || fail "the end of input did not give ESC"

# No input at all (a closed pipe) never hangs.
status=0
timeout 30 "$BIN" </dev/null >"$WORK/out" 2>"$WORK/err" || status=$?
[ "$status" = 0 ] || fail "status $status with no input"

# NO_COLOR: the monochrome scheme, also in a pipe.
status=0
printf '11 \033\033' | NO_COLOR=1 timeout 30 "$BIN" >"$WORK/out" 2>&1 || status=$?
grep -qF "Monochrome scheme" "$WORK/out" || fail "NO_COLOR did not give the monochrome scheme"

echo "PASS"
