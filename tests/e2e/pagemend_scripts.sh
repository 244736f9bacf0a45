#!/usr/bin/env bash
# pagemend in scripts (plain mode): options, usage errors, the error line on standard error after
# the screen, the exit statuses, a relative path from a folder on no drive, --plan and --files on
# the sample page.
set -euo pipefail
build=${VARNO_BINARY_DIR:?}
src=${VARNO_SOURCE_DIR:?}
bin="$build/pagemend/pagemend"
[ -x "$bin" ] || { echo "missing $bin"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/pagemend-scripts.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() { echo "pagemend scripts: $*"; exit 1; }

fresh() {
  rm -rf "$work/p" && cp -R "$src/examples/page" "$work/p"
}

# Runs the program in $work/p with the input given; status in $status, output in out and err.
run() {
  local input=$1
  shift
  status=0
  (cd "$work/p" && printf '%s' "$input" | "$bin" "$@" > "$work/out" 2> "$work/err") || status=$?
}

# -h and -V are --help and --version.
[ "$("$bin" -h)" = "$("$bin" --help)" ] || fail "-h differs from --help"
[ "$("$bin" -V)" = "$("$bin" --version)" ] || fail "-V differs from --version"
# (Read from a file: grep -q stops reading at the first match, and the rest of the text would go
# to a closed pipe.)
"$bin" --help > "$work/help"
grep -qF "Space bar     goes on at the first question" "$work/help" || fail "--help lacks the space bar"
for status in "13  usage error" "16  the page was converted, but OLDWEB.HTM" "17  stopped while waiting"; do
  grep -qF "  $status" "$work/help" || fail "--help lacks status $status"
done

# Any other option is a usage error: a line on what is wrong and where the usage is, on standard
# error, status 13.
fresh
for args in "-x holiday.html" "--frobnicate holiday.html" "--plan --files holiday.html" "--plan"; do
  # shellcheck disable=SC2086
  run "" $args
  [ "$status" = 13 ] || fail "$args: status $status"
  [ ! -s "$work/out" ] || fail "$args wrote to standard output"
  [ "$(wc -l < "$work/err")" = 2 ] || fail "$args: $(wc -l < "$work/err") lines on standard error"
  tail -1 "$work/err" | grep -qxF "Try 'pagemend --help'." || fail "$args: $(tail -1 "$work/err")"
done
run "" -x holiday.html
head -1 "$work/err" | grep -qxF "pagemend: unknown option '-x'" || fail "-x message: $(head -1 "$work/err")"

# -- ends the options: a page whose name starts with "-".
fresh
cp "$work/p/holiday.html" "$work/p/-dash.htm"
run "YN" -- -dash.htm
[ "$status" = 0 ] || fail "-- -dash.htm: status $status"
grep -qF 'src="PHOTO.JPG"' "$work/p/-dash.htm" || fail "-dash.htm not converted"
cmp -s "$work/p/OLDWEB.HTM" "$work/p/holiday.html" || fail "-dash.htm: OLDWEB.HTM is not the old page"

# Through a pipe the last screen and the last line on standard output say what became of
# OLDWEB.HTM.
for answer in N Y; do
  fresh
  run "Y$answer" holiday.html
  [ "$status" = 0 ] || fail "Y$answer: status $status"
  if [ "$answer" = N ]; then said="The old page is kept as OLDWEB.HTM."; else said="The old page (OLDWEB.HTM) is deleted."; fi
  tail -1 "$work/out" | grep -qxF "$said" || fail "Y$answer: last line $(tail -1 "$work/out")"
  grep -qxF " $said" "$work/out" || fail "Y$answer: no screen says it"
  if [ "$answer" = N ]; then [ -e "$work/p/OLDWEB.HTM" ]; else [ ! -e "$work/p/OLDWEB.HTM" ]; fi ||
    fail "Y$answer: OLDWEB.HTM is not as said"
done

# An error: the screen shows it, and one line on standard error follows the screen, with the
# path as typed and the words of the screen's box.
fresh
status=0
(cd "$work/p" && "$bin" sub/nothere.htm < /dev/null > "$work/both" 2>&1) || status=$?
[ "$status" = 1 ] || fail "missing page: status $status"
box=$(grep -o 'Path .* does not exist\.' "$work/both" | head -1)
[ -n "$box" ] || fail "missing page: no box"
box=${box%.}
tail -1 "$work/both" | grep -qxF "pagemend: sub/nothere.htm: p${box#P}" ||
  fail "missing page: last line is $(tail -1 "$work/both"), the box says $box"
grep -qF "ERROR: No path or filename provided in command line." "$work/both" || fail "no screen"
: > "$work/p/empty.htm"
run "Y" empty.htm
[ "$status" = 2 ] || fail "empty page: status $status"
[ "$(cat "$work/err")" = "pagemend: empty.htm: the page is empty" ] || fail "empty: $(cat "$work/err")"

# Converted twice: the first old copy is kept as OLDWEB1.HTM, and the DONE screen says so.
fresh
run "YN" holiday.html
[ "$status" = 0 ] || fail "first run: status $status"
cp "$work/p/OLDWEB.HTM" "$work/original.html"
run "YN" holiday.html
[ "$status" = 0 ] || fail "second run: status $status"
cmp -s "$work/p/OLDWEB1.HTM" "$work/original.html" || fail "OLDWEB1.HTM is not the first old copy"
grep -qF "The earlier OLDWEB.HTM is kept as OLDWEB1.HTM." "$work/out" || fail "no backup note"
# All nine taken: status 12, nothing changed, nothing converted.
for n in 2 3 4 5 6 7 8 9; do echo "copy $n" > "$work/p/OLDWEB$n.HTM"; done
ls -l --time-style=+%s "$work/p" > "$work/before"
run "YN" holiday.html
[ "$status" = 12 ] || fail "nine copies: status $status"
grep -qF "OLDWEB.HTM and OLDWEB1.HTM to OLDWEB9.HTM all exist" "$work/err" || fail "nine: $(cat "$work/err")"
ls -l --time-style=+%s "$work/p" | diff - "$work/before" > /dev/null || fail "nine copies: the folder changed"

# A relative path from a folder on no drive names no page (not the page at a drive's root).
mkdir -p "$work/drive" "$work/outside"
cp "$src/examples/page/holiday.html" "$work/drive/holiday.html"
status=0
(cd "$work/outside" && printf 'YN' | VARNO_DRIVES="C=$work/drive" "$bin" holiday.html \
  > "$work/out" 2> "$work/err") || status=$?
[ "$status" = 1 ] || fail "outside every drive: status $status"
cmp -s "$work/drive/holiday.html" "$src/examples/page/holiday.html" || fail "the root's page changed"
[ "$(cat "$work/err")" = "pagemend: holiday.html: the path lies on no drive" ] ||
  fail "outside: $(cat "$work/err")"

# --plan reads and changes nothing; one line per reference, tab-separated.
fresh
ls -lR "$work/p" > "$work/before"
run "" --plan holiday.html
[ "$status" = 0 ] || fail "--plan: status $status"
head -1 "$work/out" | grep -qxP 'tag\tattribute\treference\tnew name\tcounted\tfile' || fail "--plan header"
[ "$(wc -l < "$work/out")" = 9 ] || fail "--plan: $(wc -l < "$work/out") lines"
grep -qP '^IMG\tSRC\tgraphics/background_image.jpeg\tbackgrou.jpe\tyes\tfound$' "$work/out" ||
  fail "--plan lacks the background image"
ls -lR "$work/p" | diff - "$work/before" > /dev/null || fail "--plan changed the folder"
# Two files that would get one short name: status 14.
mkdir -p "$work/p/a" "$work/p/b"
echo a > "$work/p/a/Picture.gif"
echo b > "$work/p/b/PICTURE.GIF"
printf '<IMG SRC="a/Picture.gif"><IMG SRC="b/PICTURE.GIF"><IMG SRC="none/x.gif">' > "$work/p/clash.htm"
run "" --plan clash.htm
[ "$status" = 14 ] || fail "--plan clash: status $status"
[ "$(grep -cP '\tclash$' "$work/out")" = 2 ] || fail "--plan: no clash lines"
grep -qP '\tmissing$' "$work/out" || fail "--plan: no missing line"
run "" --plan
[ "$status" = 13 ] || fail "--plan without a page: status $status"

# --files: converted, and every file the page names is there under its short name.
fresh
run "YN" --files holiday.html
[ "$status" = 0 ] || fail "--files: status $status"
grep -qxF "Files: 6 copied, 1 already there, 0 missing, 0 clashes, 0 failed" "$work/out" ||
  fail "--files summary"
cmp -s "$work/p/backgrou.jpe" "$work/p/graphics/background_image.jpeg" || fail "backgrou.jpe"
cmp -s "$work/p/Picture1.gif" "$work/p/images/Picture1.gif" || fail "Picture1.gif"
cmp -s "$work/p/longpage.htm" "$work/p/longpagename.html" || fail "longpage.htm"
[ -e "$work/p/images/Picture1.gif" ] || fail "the original was moved"

# Output that cannot be written (a full disk, a closed standard output) is a failure with a line
# on standard error, for --plan, --help and --version alike.
fresh
for args in "--plan holiday.html" "--help" "--version"; do
  for to in full closed; do
    status=0
    if [ "$to" = full ]; then
      (cd "$work/p" && $bin $args > /dev/full 2> "$work/err") || status=$?
    else
      (cd "$work/p" && $bin $args >&- 2> "$work/err") || status=$?
    fi
    [ "$status" = 8 ] || fail "$args to a $to output: status $status"
    grep -q "^pagemend: cannot write the output" "$work/err" || fail "$args to a $to output: no line"
  done
done
# A NUL byte and the other control bytes of a reference reach the table, escaped.
printf '<IMG SRC="a\0b\033c\177d\205e.gif">' > "$work/p/ctl.htm"
run "" --plan ctl.htm
grep -qP '^IMG\tSRC\ta\\x00b\\x1bc\\x7fd\\x85e\.gif\t' "$work/out" || fail "--plan: $(cat -v "$work/out")"

# A FIFO is no file: a page that is one is not found, a reference to one is missing, and
# neither makes the program wait.
fresh
mkfifo "$work/p/fifo.htm" "$work/p/pipe.gif"
printf '<IMG SRC="pipe.gif">' > "$work/p/pipe.htm"
status=0
(cd "$work/p" && timeout 10 "$bin" --plan fifo.htm > "$work/out" 2> "$work/err") || status=$?
[ "$status" = 1 ] || fail "--plan on a FIFO: status $status"
status=0
(cd "$work/p" && timeout 10 "$bin" fifo.htm < /dev/null > "$work/out" 2> "$work/err") || status=$?
[ "$status" = 1 ] || fail "a FIFO page: status $status"
grep -qE "^pagemend: fifo.htm: file .*FIFO.HTM not found \(it is a FIFO or a device, not a page\)$" \
  "$work/err" || fail "a FIFO page: $(cat "$work/err")"
run "" --plan pipe.htm
[ "$status" = 0 ] || fail "--plan with a FIFO reference: status $status"
grep -qP '^IMG\tSRC\tpipe.gif\tpipe.gif\tno\tmissing$' "$work/out" || fail "FIFO reference: $(cat "$work/out")"
status=0
(cd "$work/p" && printf 'YN' | timeout 10 "$bin" --files pipe.htm > "$work/out" 2> "$work/err") || status=$?
[ "$status" = 0 ] || fail "--files with a FIFO reference: status $status"
echo "pagemend scripts: ok"
