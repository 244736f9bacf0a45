#!/usr/bin/env bash
# pagemend's answers as scripts give them: lines through a pipe (a line end is no key, an empty
# line is RETURN), no input at all (status 3, not a decline), and a terminal without cursor
# addressing (TERM=dumb) shown as a pipe shows it.
set -euo pipefail
build=${VARNO_BINARY_DIR:?}
src=${VARNO_SOURCE_DIR:?}
bin="$build/pagemend/pagemend"
[ -x "$bin" ] || { echo "missing $bin"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/plain-keys.XXXXXX")
sock=""
cleanup() {
  if [ -n "$sock" ]; then tmux -L "$sock" kill-server 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "plain keys: $*"
  [ -f "$work/err" ] && cat "$work/err"
  exit 1
}

fresh() {
  rm -rf "$work/p" && cp -R "$src/examples/page" "$work/p"
}

# run LABEL COMMAND...: the sample page answered by COMMAND's output; sets status.
run() {
  local label=$1
  shift
  fresh
  status=0
  # The status is pagemend's (yes(1) itself ends by SIGPIPE).
  (set +o pipefail && cd "$work/p" &&
    "$@" | timeout 60 "$bin" holiday.html >"$work/out" 2>"$work/err") || status=$?
  [ "$status" != 124 ] || fail "$label: timed out"
}
converted() { ! cmp -s "$work/p/holiday.html" "$src/examples/page/holiday.html"; }
kept() { cmp -s "$work/p/OLDWEB.HTM" "$src/examples/page/holiday.html"; }

# Answers that convert and keep OLDWEB.HTM: the line end after Y is no RETURN for the delete
# question, which gets ESC once the input has run out.
for answers in 'Y\n' 'Y' 'Y\r\n' 'YN' 'Y\nN\n'; do
  run "$answers" printf "$answers"
  [ "$status" = 0 ] || fail "$answers: status $status"
  converted || fail "$answers: not converted"
  kept || fail "$answers: OLDWEB.HTM not kept"
  [ ! -e "$work/p/BWTEMP.WEB" ] || fail "$answers: BWTEMP.WEB left"
done
run "echo Y" echo Y
[ "$status" = 0 ] && converted && kept || fail "echo Y: status $status, or not converted and kept"

# Answers that convert and delete it: two lines of Y, yes(1), and two empty lines (RETURN, which
# takes the preselected YES of both questions).
for answers in 'Y\nY\n' 'Y\r\nY\r\n' '\n\n' 'YY'; do
  run "$answers" printf "$answers"
  [ "$status" = 0 ] || fail "$answers: status $status"
  converted || fail "$answers: not converted"
  [ ! -e "$work/p/OLDWEB.HTM" ] || fail "$answers: OLDWEB.HTM not deleted"
done
run "yes" yes
[ "$status" = 0 ] && converted && [ ! -e "$work/p/OLDWEB.HTM" ] || fail "yes: status $status"

# A real decline: N or ESC, also on a line of their own: status 0, nothing touched.
for answers in 'N' 'N\n' '\033' '\033\n' 'n\r\n'; do
  run "$answers" printf "$answers"
  [ "$status" = 0 ] || fail "$answers: status $status"
  converted && fail "$answers: converted"
  [ ! -e "$work/p/OLDWEB.HTM" ] || fail "$answers: OLDWEB.HTM made"
done

# No answer at all: the input ran out at the first question, status 3 and a line saying so.
for how in devnull empty; do
  fresh
  status=0
  if [ "$how" = devnull ]; then
    (cd "$work/p" && timeout 60 "$bin" holiday.html </dev/null >"$work/out" 2>"$work/err") ||
      status=$?
  else
    (cd "$work/p" && printf '' | timeout 60 "$bin" holiday.html >"$work/out" 2>"$work/err") ||
      status=$?
  fi
  [ "$status" = 3 ] || fail "no input ($how): status $status, want 3"
  converted && fail "no input ($how): converted"
  grep -qF "input has ended" "$work/err" || fail "no input ($how): nothing on standard error"
done

# TERM=dumb on a terminal: the screens come as text, one after another, as through a pipe.
if command -v tmux >/dev/null; then
  sock="plainkeys$$"
  fresh
  tmux -L "$sock" -f /dev/null new-session -d -s dumb -x 80 -y 40 \
    "cd '$work/p' && env TERM=dumb '$bin' holiday.html; echo \"STATUS=\$?\"; sleep 60"
  # The pane's text once it holds $1, or as it is after 10 s.
  pane_with() {
    local text=""
    for _ in $(seq 1 100); do
      text=$(tmux -L "$sock" capture-pane -p -t dumb -S - 2>/dev/null || true)
      if grep -qF "$1" <<<"$text"; then break; fi
      sleep 0.1
    done
    printf '%s\n' "$text"
  }
  shown=$(pane_with "=== screen 1 ===")
  grep -qF "=== screen 1 ===" <<<"$shown" || fail "TERM=dumb: no plain screen; pane: $shown"
  grep -qF "Begin checking file" <<<"$shown" || fail "TERM=dumb: no question"
  # A terminal's line: N and RETURN; the line end is no key.
  tmux -L "$sock" send-keys -t dumb N Enter
  shown=$(pane_with "STATUS=")
  grep -qF "STATUS=0" <<<"$shown" || fail "TERM=dumb: N did not decline; pane: $shown"
  converted && fail "TERM=dumb: converted after N"
  grep -q $'\e' <<<"$shown" && fail "TERM=dumb: escape sequences shown"
else
  echo "plain keys: tmux not installed, TERM=dumb check skipped"
fi

echo "PASS"
