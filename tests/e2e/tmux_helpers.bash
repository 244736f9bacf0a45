# Shared by the tmux end-to-end scripts, which source it (it is no test of its own).
# Before sourcing, a script sets
#   sock     the name of its own tmux server (with $$ in it, one server per run)
#   session  the session whose pane screen and wait_for read
# After sourcing, it may set
#   work         a folder of its own (make_work), removed at the end with the server
#   wait_tenths  how long wait_for waits when given no time, in tenths of a second
: "${sock:?set sock before sourcing}" "${session:?set session before sourcing}"
work=""
wait_tenths=100

# The status that tells CTest a test was skipped (its SKIP_RETURN_CODE, tests/CMakeLists.txt).
tmux_skip_status=77

# Ends the script as skipped, with a note, when tmux is not installed.
tmux_skip_if_missing() {
  if ! command -v tmux >/dev/null; then
    echo "$1: tmux not installed, skipped"
    exit "$tmux_skip_status"
  fi
}

# A scratch folder of the script's own under TMPDIR (default /tmp), removed at the end; $1 is the
# start of its name. Sets work.
make_work() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
}

# A tmux command on the script's own server.
t() { tmux -L "$sock" "$@"; }

# The session's pane as text.
screen() { t capture-pane -p -t "$session"; }

# At the end: the server stops and the work folder goes (once more a moment later, should a
# program of the server still have been writing in it).
tmux_cleanup() {
  t kill-server 2>/dev/null || true
  if [ -n "$work" ]; then
    rm -rf "$work" 2>/dev/null || { sleep 0.2; rm -rf "$work"; } || true
  fi
}
trap tmux_cleanup EXIT

# Polls the pane every tenth of a second until it shows the text (a fixed string), for at most
# $2 tenths (default: wait_tenths). On time-out it shows the pane and ends the script with status 1.
wait_for() {
  local text=$1 tenths=${2:-$wait_tenths}
  for _ in $(seq 1 "$tenths"); do
    if screen | grep -qF -- "$text"; then return 0; fi
    sleep 0.1
  done
  echo "timed out waiting for: $text"
  echo "---- screen ----"
  screen
  exit 1
}

# Polls the pane every tenth of a second until it no longer shows the text, for at most $2 tenths
# (default: wait_tenths). On time-out it shows the pane and ends the script with status 1.
wait_gone() {
  local text=$1 tenths=${2:-$wait_tenths}
  for _ in $(seq 1 "$tenths"); do
    if ! screen | grep -qF -- "$text"; then return 0; fi
    sleep 0.1
  done
  echo "still shown: $text"
  echo "---- screen ----"
  screen
  exit 1
}
