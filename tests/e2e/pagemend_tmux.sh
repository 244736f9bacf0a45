#!/usr/bin/env bash
# A person converts a saved web page in a real terminal (tmux): the title screen, the question
# with the page's path, " YES  NO ", the progress and DONE, the delete question, and afterwards the
# terminal given back. The page's name holds blanks and characters a shell would act on.
set -euo pipefail
build=${VARNO_BINARY_DIR:?}
src=${VARNO_SOURCE_DIR:?}
bin="$build/pagemend/pagemend"
sock="pagemend-tmux-$$"
session=conv
# t, screen, wait_for (at most about 10 seconds), the skip without tmux and the cleanup.
source "$(dirname "${BASH_SOURCE[0]}")/tmux_helpers.bash"
tmux_skip_if_missing "pagemend tmux"
[ -x "$bin" ] || { echo "missing $bin"; exit 1; }

# A short folder, so that the question with the path fits on row 10.
work=$(mktemp -d /tmp/pm.XXXXXX)

name='a b;$x&`touch pw`.htm'
cp -R "$src/examples/page" "$work/p"
mv "$work/p/holiday.html" "$work/p/$name"
cp "$work/p/$name" "$work/original.html"

# The program runs from a small script so that its exit status and the shell's text after it can
# be seen once the terminal is given back.
runner="$work/runner.sh"
{
  echo '#!/usr/bin/env bash'
  printf 'cd %q\n' "$work/p"
  printf '%q %q\n' "$bin" "$name"
  printf 'echo $? > %q\n' "$work/status"
  echo 'echo "RUNNER: pagemend has ended"'
  echo 'sleep 60'
} > "$runner"
chmod +x "$runner"

row() { screen | sed -n "${1}p" | sed 's/[[:space:]]*$//'; }

expect_row() {
  local n=$1 want=$2 got
  got=$(row "$n")
  if [ "$got" != "$want" ]; then
    echo "row $n is:   [$got]"
    echo "expected:    [$want]"
    echo "---- screen ----"
    screen
    exit 1
  fi
}

t new-session -d -s conv -x 80 -y 25 "env TERM=xterm-256color '$runner'"
wait_for "Brimwick's Web page Converter"
expect_row 1 "╔════════════════════════ Brimwick's Web page Converter ═══════════════════════╗"
expect_row 3 "║   A Web page saved to a file off the Net may contain filenames DOS computers ║"
expect_row 4 "║   can not handle.  This program will re-write saved Web page files so that   ║"
expect_row 5 "║   all image filenames are local and renamed to 8 characters as will be the   ║"
expect_row 6 "║   case when graphics are captured using the right mouse button.              ║"
expect_row 8 "╔══════════════════════════════════════════════════════════════════════════════╗"
expect_row 16 "╚══════════════════════════════════════════════════════════════════════════════╝"

# The question on row 10: the page's DOS path in capitals, then the chooser.
dospath="C:$(printf '%s' "$work/p/$name" | tr '/' '\\' | tr 'a-z' 'A-Z')"
wait_for "Begin checking file "
line=$(row 10)
case "$line" in
  "║   Begin checking file $dospath ?    YES  NO "*) ;;
  *) echo "row 10 is: [$line]"; echo "expected the question for: $dospath"; exit 1 ;;
esac

t send-keys -t conv Y
wait_for "DONE"
expect_row 10 "║   DONE                                                                       ║"
case "$(row 12)" in
  "║   Reading character position:   $(stat -c %s "$work/original.html") "*) ;;
  *) echo "row 12 is: [$(row 12)]"; exit 1 ;;
esac
expect_row 14 "║   Changes made:   6                                                          ║"
expect_row 20 " Delete old Web file now saved as OLDWEB.HTM  ?   YES  NO"

# N keeps the old page.
t send-keys -t conv N
wait_for "RUNNER: pagemend has ended"
# The terminal is given back: the converter's screen is gone.
if screen | grep -qF "Brimwick"; then
  echo "the converter's screen is still shown after the end"
  screen
  exit 1
fi
[ "$(cat "$work/status")" = 0 ] || { echo "status $(cat "$work/status")"; exit 1; }

cd "$work/p"
cmp -s OLDWEB.HTM "$work/original.html" || { echo "OLDWEB.HTM is not the old page"; exit 1; }
for ref in 'SRC="Picture1.gif"' 'src="PHOTO.JPG"' 'SRC="backgrou.jpe"' 'SRC="ALongFil.GIF"' \
           'SRC="my.pho"' 'SRC="pic.gif"' 'HREF="longpage.htm"' 'SRC="banner.png"' \
           'ALIGN="left" SRC="ALongFil.GIF"' 'href="http://www.example.com/travel/summer.html"'; do
  grep -qF -- "$ref" "$name" || { echo "converted page lacks $ref"; exit 1; }
done
[ ! -e BWTEMP.WEB ] || { echo "BWTEMP.WEB left behind"; exit 1; }
[ ! -e pw ] && [ ! -e "$work/pw" ] || { echo "a shell ran part of the page name"; exit 1; }
echo "pagemend tmux: ok"
