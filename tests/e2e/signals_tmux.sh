#!/usr/bin/env bash
# Signals during a conversion in a real terminal (tmux): SIGINT, SIGTERM, SIGHUP, Ctrl-C and the
# signals taken as SIGTERM (SIGUSR1, SIGALRM, a SIGXFSZ sent by another process) end the program
# with the page untouched (byte for byte), no BWTEMP.WEB swapped in, and the terminal given back
# (the shell's text shown again, echo and canonical input on); SIGTSTP suspends it with the
# terminal given back, and SIGCONT brings the screen back, after which the conversion finishes.
# The conversion is held at its quit question when the signal comes: ESC is typed with the Y that
# starts it; the page is small (about 600 KB) and each keyboard poll of the program takes 100 ms
# (VARNO_PACE_MS), so that the question comes up while the conversion runs, however fast it is.
set -euo pipefail
build=${VARNO_BINARY_DIR:?}
bin="$build/pagemend/pagemend"
sock="pagemend-signals-$$"
session=sig
# t, screen, wait_for, wait_gone, the skip without tmux and the cleanup.
source "$(dirname "${BASH_SOURCE[0]}")/tmux_helpers.bash"
tmux_skip_if_missing "signals tmux"
[ -x "$bin" ] || { echo "missing $bin"; exit 1; }

make_work pmsig
# Bounded polling of the pane (tenths of a second): wait_for waits 30 seconds unless told otherwise.
wait_tenths=300

# The page: lines with an image and a link reference, repeated.
line='<p>Some text here <IMG SRC="pictures/Photograph.JPEG"> and <A HREF="longpagename.html#s">link</A></p>'
perl -e 'print $ARGV[0] x $ARGV[1]' "$line"$'\r\n' 6000 > "$work/original.htm"

# One session per case; a session that stays keeps the server up between cases (a server whose
# last session ends exits, and a new session started at that moment can fail).
t new-session -d -s keep -x 80 -y 25 "sleep 600"
# The sig session is replaced for each case; while there is none, the pane reads as empty.
screen() { t capture-pane -p -t sig 2>/dev/null || true; }

fail() {
  echo "signals tmux ($case): $*"
  echo "---- screen ----"
  screen
  exit 1
}

# Starts the program on a fresh copy of the page in its own folder, from a small script that
# records the program's process id, its exit status and the terminal modes after it, and then
# shows a line of its own. Answers Y with ESC after it and waits for the quit question.
start() {
  case=$1
  dir="$work/$case"
  mkdir -p "$dir"
  cp "$work/original.htm" "$dir/page.htm"
  local runner="$dir/runner.sh"
  {
    echo '#!/usr/bin/env bash'
    echo 'trap "echo RUNNER: interrupted" INT'
    printf 'cd %q\n' "$dir"
    printf 'sh -c '\''echo $$ > pid; exec "$0" page.htm'\'' %q\n' "$bin"
    echo 'echo $? > status'
    echo 'stty -a > stty.txt'
    echo 'echo "RUNNER: pagemend has ended"'
    echo 'sleep 60'
  } > "$runner"
  chmod +x "$runner"
  t kill-session -t sig 2>/dev/null || true
  t new-session -d -s sig -x 80 -y 25 "env TERM=xterm-256color VARNO_ESC_DELAY=5 VARNO_PACE_MS=100 '$runner'"
  wait_for "Begin checking file "
  t send-keys -t sig Y Escape
  wait_for "Quit EDITING  ?"
  pid=$(cat "$dir/pid")
}

# Echo and canonical input on in `stty -a` output.
modes_restored() {
  grep -qEw -- 'icanon' "$1" && grep -qEw -- 'echo' "$1" &&
    ! grep -qEw -- '-icanon' "$1" && ! grep -qEw -- '-echo' "$1"
}

# After the end: the page as it was, nothing swapped, the terminal given back.
check_untouched() {
  local want_status=$1
  wait_for "RUNNER: pagemend has ended" 600
  [ "$(cat "$dir/status")" = "$want_status" ] || fail "exit status $(cat "$dir/status"), expected $want_status"
  cmp -s "$dir/page.htm" "$work/original.htm" || fail "the page was changed"
  [ ! -e "$dir/OLDWEB.HTM" ] || fail "OLDWEB.HTM exists: the swap ran (or the conversion ended before the signal)"
  [ ! -e "$dir/BWTEMP.WEB" ] || fail "the partial BWTEMP.WEB was left behind"
  if screen | grep -qF "Brimwick"; then fail "the converter's screen is still shown"; fi
  modes_restored "$dir/stty.txt" || fail "terminal modes not restored: $(grep -oEw -- '-?(echo|icanon)' "$dir/stty.txt" | tr '\n' ' ')"
  rm -f "$dir/page.htm" "$dir/BWTEMP.WEB"
  echo "signals tmux: $case ok"
}

for sig in INT TERM HUP USR1 ALRM XFSZ; do
  start "$sig"
  kill -s "$sig" "$pid"
  case $sig in INT) n=2 ;; HUP) n=1 ;; *) n=15 ;; esac
  check_untouched $((128 + n))
done

# Ctrl-C typed in the terminal reaches the program as SIGINT.
start ctrl-c
t send-keys -t sig C-c
wait_for "RUNNER: interrupted"
check_untouched 130

# Ctrl-Z in an interactive shell (SIGTSTP; a job of a shell with job control can stop): the
# program stops and gives the terminal back, the shell reports it stopped; fg (SIGCONT) brings the
# converter's screen back, and after N at the quit question the conversion goes on to the end.
case=tstp
dir="$work/$case"
mkdir -p "$dir"
cp "$work/original.htm" "$dir/page.htm"
t kill-session -t sig 2>/dev/null || true
t new-session -d -s sig -x 80 -y 25 "env TERM=xterm-256color PS1='SHELL\$ ' bash --norc --noprofile -i"
wait_for 'SHELL$'
t send-keys -t sig -l "cd $dir && VARNO_ESC_DELAY=5 VARNO_PACE_MS=100 $bin page.htm; echo \"EXIT=\$?\""
t send-keys -t sig Enter
wait_for "Begin checking file "
t send-keys -t sig Y Escape
wait_for "Quit EDITING  ?"
t send-keys -t sig C-z
wait_for "Stopped"
wait_gone "Brimwick"
shell=$(t display -p -t sig '#{pane_pid}')
pid=$(ps -o pid= --ppid "$shell" | tr -d ' ')
case "$(ps -o stat= -p "$pid" 2>/dev/null)" in T*) ;; *) fail "the program is not stopped" ;; esac
[ ! -e "$dir/OLDWEB.HTM" ] || fail "the conversion ended before Ctrl-Z"
# (The command line's own echo ran when the job stopped; fg hands back the job's status.)
t send-keys -t sig -l 'fg; echo "FG-EXIT=$?"'
t send-keys -t sig Enter
wait_for "Brimwick's Web page Converter"
wait_for "Quit EDITING  ?"
t send-keys -t sig N
wait_for "Delete old Web file now saved as OLDWEB.HTM" 1200
t send-keys -t sig N
wait_for "FG-EXIT=0"
cmp -s "$dir/OLDWEB.HTM" "$work/original.htm" || fail "OLDWEB.HTM is not the old page"
grep -qF 'SRC="Photogra.JPG"' "$dir/page.htm" || fail "the page was not converted after fg"
[ ! -e "$dir/BWTEMP.WEB" ] || fail "BWTEMP.WEB left behind"
t send-keys -t sig -l "stty -a > $dir/stty.txt; echo STTY-DONE"
t send-keys -t sig Enter
wait_for "STTY-DONE"
sleep 0.2
modes_restored "$dir/stty.txt" || fail "terminal modes not restored at the end"
echo "signals tmux: tstp ok"
echo "signals tmux: ok"
