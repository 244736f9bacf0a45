#!/usr/bin/env bash
# pagemend through a pipe (plain mode): the answers come from standard input, the screens go to
# standard output as text. Pages named with blanks and characters a shell would act on.
set -euo pipefail
build=${VARNO_BINARY_DIR:?}
src=${VARNO_SOURCE_DIR:?}
bin="$build/pagemend/pagemend"
[ -x "$bin" ] || { echo "missing $bin"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/pagemend-pipe.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() { echo "pagemend pipe: $*"; exit 1; }

# A fresh copy of the sample page under the given name; the old page is kept as original.html.
fresh() {
  rm -rf "$work/p" && cp -R "$src/examples/page" "$work/p"
  mv "$work/p/holiday.html" "$work/p/$1"
  cp "$work/p/$1" "$work/original.html"
}

converted_ok() {
  local page=$1
  for ref in 'SRC="Picture1.gif"' 'src="PHOTO.JPG"' 'SRC="backgrou.jpe"' 'SRC="ALongFil.GIF"' \
             'SRC="my.pho"' 'SRC="pic.gif"' 'HREF="longpage.htm"' 'SRC="banner.png"'; do
    grep -qF -- "$ref" "$page" || fail "converted page lacks $ref"
  done
  [ ! -e "$work/p/BWTEMP.WEB" ] || fail "BWTEMP.WEB left behind"
}

# --help and --version print on standard output and draw nothing.
"$bin" --help > "$work/help" || fail "--help status $?"
grep -q "^Usage: pagemend PAGE" "$work/help" || fail "--help text"
grep -q "Exit status" "$work/help" || fail "--help lacks the exit statuses"
grep -q "===" "$work/help" && fail "--help drew a screen"
[ "$("$bin" --version)" = "pagemend 1.0.0" ] || fail "--version"

# Y, then N: converted, the old page kept as OLDWEB.HTM.
name='our trip; $HOME & `touch pw` (1).htm'
fresh "$name"
status=0
(cd "$work/p" && printf 'YN' | "$bin" "$name" > "$work/out") || status=$?
[ "$status" = 0 ] || fail "YN: status $status"
grep -qF "Begin checking file " "$work/out" || fail "no question"
grep -qF " YES  NO " "$work/out" || fail "no chooser"
grep -qF "DONE" "$work/out" || fail "no DONE"
grep -qF " Delete old Web file now saved as OLDWEB.HTM  ?   YES  NO" "$work/out" ||
  fail "no delete question"
grep -qF "Changes made:   6" "$work/out" || fail "change count"
converted_ok "$work/p/$name"
cmp -s "$work/p/OLDWEB.HTM" "$work/original.html" || fail "OLDWEB.HTM is not the old page"
[ ! -e "$work/p/pw" ] && [ ! -e "$work/pw" ] || fail "a shell ran part of the page name"

# Y, Y: the old page is deleted. The page named by an absolute host path from another folder,
# the arguments joined by blanks.
fresh "my page.htm"
status=0
(cd "$work" && printf 'YY' | "$bin" "$work/p/my" "page.htm" > "$work/out") || status=$?
[ "$status" = 0 ] || fail "YY: status $status"
converted_ok "$work/p/my page.htm"
[ ! -e "$work/p/OLDWEB.HTM" ] || fail "OLDWEB.HTM not deleted"
[ ! -e "$work/BWTEMP.WEB" ] || fail "BWTEMP.WEB made in the current folder"

# N at the first question: nothing is touched, status 0.
fresh "page.htm"
status=0
(cd "$work/p" && printf 'N' | "$bin" page.htm > "$work/out") || status=$?
[ "$status" = 0 ] || fail "N: status $status"
cmp -s "$work/p/page.htm" "$work/original.html" || fail "N changed the page"
[ ! -e "$work/p/OLDWEB.HTM" ] && [ ! -e "$work/p/BWTEMP.WEB" ] || fail "N made files"

# No page: status 1 and the message; a missing page likewise.
status=0
(cd "$work/p" && "$bin" < /dev/null > "$work/out") || status=$?
[ "$status" = 1 ] || fail "no argument: status $status"
grep -qF "ERROR: No path or filename provided in command line." "$work/out" || fail "no-page text"
status=0
(cd "$work/p" && "$bin" nothere.htm < /dev/null > "$work/out") || status=$?
[ "$status" = 1 ] || fail "missing page: status $status"

# An empty page: status 2, no BWTEMP.WEB.
: > "$work/p/empty.htm"
status=0
(cd "$work/p" && printf 'Y' | "$bin" empty.htm > "$work/out") || status=$?
[ "$status" = 2 ] || fail "empty page: status $status"
grep -qF "File size = 0.  Program terminated." "$work/out" || fail "empty-page text"
[ ! -e "$work/p/BWTEMP.WEB" ] || fail "BWTEMP.WEB made for an empty page"
echo "pagemend pipe: ok"
