#!/usr/bin/env bash
# Signals during a conversion through a pipe (plain mode): SIGINT, SIGTERM and SIGHUP end the
# program (and the signals that end a program by default, SIGUSR1 ... SIGSYS and a SIGXFSZ sent
# by another process, end it as SIGTERM does) with the page untouched (byte for byte) and the partial BWTEMP.WEB removed; SIGTSTP stops it
# and SIGCONT lets it go on to a complete conversion. The answers come through a named pipe that
# stays open, so the input never runs out. The page is small (about 600 KB) and each keyboard poll
# of the program takes 100 ms (VARNO_PACE_MS), so the conversion lasts a few seconds and is still
# running when the signal comes.
set -euo pipefail
# Job control is on only while a job starts (so it gets its own process group, with SIGINT not
# ignored): with it on, a job that stops while the script is in a loop would end that loop.
build=${VARNO_BINARY_DIR:?}
bin="$build/pagemend/pagemend"
[ -x "$bin" ] || { echo "missing $bin"; exit 1; }
export VARNO_PACE_MS=100
work=$(mktemp -d "${TMPDIR:-/tmp}/pmsigpipe.XXXXXX")
trap 'exec 3>&- 2>/dev/null || true; rm -rf "$work"' EXIT

line='<p>Some text here <IMG SRC="pictures/Photograph.JPEG"> and <A HREF="longpagename.html#s">link</A></p>'
perl -e 'print $ARGV[0] x $ARGV[1]' "$line"$'\r\n' 6000 > "$work/original.htm"

fail() {
  echo "signals pipe ($case): $*"
  [ -f "$dir/out" ] && tail -c 2000 "$dir/out"
  exit 1
}

size() { stat -c %s "$1" 2>/dev/null || echo 0; }

# Starts the program on a fresh copy of the page, answers Y and waits until BWTEMP.WEB is made
# (the conversion has begun).
start() {
  case=$1
  dir="$work/$case"
  mkdir -p "$dir"
  cp "$work/original.htm" "$dir/page.htm"
  mkfifo "$dir/keys"
  set -m
  (cd "$dir" && exec "$bin" page.htm < keys > out 2>&1) &
  pid=$!
  set +m
  exec 3> "$dir/keys"
  printf 'Y' >&3
  for _ in $(seq 1 300); do
    [ -e "$dir/BWTEMP.WEB" ] && break
    sleep 0.05
  done
  [ -e "$dir/BWTEMP.WEB" ] || fail "the conversion did not begin"
}

# The signals that end a program by default without a word end it as SIGTERM does.
for sig in INT TERM HUP USR1 USR2 ALRM VTALRM PROF XCPU PWR SYS XFSZ; do
  start "$sig"
  kill -s "$sig" "$pid"
  status=0
  wait "$pid" || status=$?
  exec 3>&-
  case $sig in INT) n=2 ;; HUP) n=1 ;; *) n=15 ;; esac
  [ "$status" = $((128 + n)) ] || fail "exit status $status, expected $((128 + n))"
  cmp -s "$dir/page.htm" "$work/original.htm" || fail "the page was changed"
  [ ! -e "$dir/OLDWEB.HTM" ] || fail "OLDWEB.HTM exists: the swap ran (or the conversion ended before the signal)"
  [ ! -e "$dir/BWTEMP.WEB" ] || fail "the partial BWTEMP.WEB was left behind"
  rm -rf "$dir"
  echo "signals pipe: $sig ok"
done

# SIGTSTP stops it (BWTEMP.WEB stops growing), SIGCONT lets it finish; N keeps the old page.
start tstp
kill -s TSTP "$pid"
stopped=no
for _ in $(seq 1 100); do
  case "$(ps -o stat= -p "$pid" 2>/dev/null)" in T*) stopped=yes; break ;; esac
  sleep 0.05
done
[ "$stopped" = yes ] || fail "the program did not stop"
before=$(size "$dir/BWTEMP.WEB")
sleep 0.3
[ "$(size "$dir/BWTEMP.WEB")" = "$before" ] || fail "BWTEMP.WEB grew while stopped"
[ ! -e "$dir/OLDWEB.HTM" ] || fail "the conversion ended before SIGTSTP"
kill -s CONT "$pid"
for _ in $(seq 1 1200); do
  grep -qF "Delete old Web file now saved as OLDWEB.HTM" "$dir/out" && break
  sleep 0.1
done
grep -qF "Delete old Web file now saved as OLDWEB.HTM" "$dir/out" || fail "no delete question after SIGCONT"
printf 'N' >&3
status=0
wait "$pid" || status=$?
exec 3>&-
[ "$status" = 0 ] || fail "exit status $status after SIGCONT"
cmp -s "$dir/OLDWEB.HTM" "$work/original.htm" || fail "OLDWEB.HTM is not the old page"
grep -qF 'SRC="Photogra.JPG"' "$dir/page.htm" || fail "the page was not converted"
[ ! -e "$dir/BWTEMP.WEB" ] || fail "BWTEMP.WEB left behind"
echo "signals pipe: tstp ok"
echo "signals pipe: ok"
