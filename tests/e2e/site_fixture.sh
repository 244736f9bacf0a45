#!/usr/bin/env bash
# pagemend --site on the sample site (examples/site), flat and --tree: every reference that
# reaches a file in the source reaches that file's output (the reference checker, which must
# itself catch a wrong picture and a wrong link), the plan names the clashes, the case twins and
# the references left as written, the manifest holds the plan's file lines, and the source stays
# as it was.
set -euo pipefail
. "$(dirname "$0")/site_helpers.bash"
need python3 python3 -c ''
cp -R "$src/examples/site" "$work/site"
before=$(digest "$work/site")

# The plan: one line for each file, the variants with their reasons, the references left.
status=0
"$bin" --plan --site "$work/site" >"$work/plan" 2>"$work/plan.err" || status=$?
[ "$status" = 0 ] || fail "--plan --site ended with $status: $(cat "$work/plan.err")"
tab=$'\t'
while IFS='|' read -r line; do
  grep -qxF "${line//|/$tab}" "$work/plan" || fail "the plan has no line: $line"
done <<'LINES'
index.html|INDEX.HTM|page|
gallery/index.html|INDEX_2.HTM|page|clash with index.html
Introduction.html|INTRODUC.HTM|page|
IntroductionPartTwo.html|INTROD_2.HTM|page|clash with Introduction.html
images/LongPictureOne.gif|LONGPICT.GIF|file|
images/LongPictureTwo.gif|LONGPI_2.GIF|file|clash with images/LongPictureOne.gif
images/Logo.gif|LOGO.GIF|file|
images/logo.gif|LOGO_2.GIF|file|case twin of images/Logo.gif
Chapter Two.html|CHAPTER_.HTM|page|
images/Banner Wide.gif|BANNER_W.GIF|file|
images/sky.jpeg|SKY.JPG|file|
images/House.PNG|HOUSE.PNG|file|
styles/site.css|SITE.CSS|style sheet|
Introduction.html|images/Vanished.gif|missing
Navigation.html|images/|folder without index
Navigation.html|http://www.example.org/harbour/|external
Navigation.html|mailto:harbourmaster@example.org|external
IntroductionPartTwo.html|http://www.example.org/harbour/office.html|external
LINES
files=$(cd "$work/site" && find . -type f | wc -l)
planned=$(awk -F'\t' 'NR > 1 && /^page\treference\treason$/ {exit} NR > 1' "$work/plan" | wc -l)
[ "$planned" = "$files" ] || fail "the plan lists $planned files of $files"
left=$(awk -F'\t' 'seen; /^page\treference\treason$/ {seen = 1}' "$work/plan" | wc -l)
[ "$left" = 5 ] || fail "the plan lists $left references left as written, not 5"

# Both ways: the checker passes, and the manifest's file lines are the plan's.
plan_files() { awk -F'\t' -v OFS='\t' '/^page\treference\treason$/ {exit}
                              on {print $1, $2, $3, $4} /^source\tnew name/ {on = 1}' "$1"; }
for mode in flat tree; do
  options=()
  [ "$mode" = flat ] || options=(--tree)
  site_ok "$work/$mode" "$work/site" "${options[@]}"
  links "$work/site" "$work/$mode"
  [ "$mode" = tree ] || diff <(plan_files "$work/plan") <(plan_files "$work/$mode/PAGEMEND.LST") ||
    fail "$mode: the manifest's files are not the plan's"
done
[ -f "$work/tree/GALLERY/INDEX.HTM" ] && [ -f "$work/tree/IMAGES/LONGPI_2.GIF" ] ||
  fail "--tree did not keep the folders: $(cd "$work/tree" && find . | sort | tr '\n' ' ')"

# The checker itself catches a case twin's picture copied over the other and a link that goes
# to the wrong page.
cp -R "$work/flat" "$work/broken"
cp "$work/flat/LOGO.GIF" "$work/broken/LOGO_2.GIF"
sed -i 's/INTROD_2\.HTM/INTRODUC.HTM/' "$work/broken/NAVIGATI.HTM"
if python3 "$here/site_links.py" "$work/site" "$work/broken" >"$work/broken.out"; then
  fail "the checker passed a broken conversion"
fi
grep -q "LOGO_2.GIF holds other bytes" "$work/broken.out" &&
  grep -q "^FAIL: Navigation.html: IntroductionPartTwo.html reaches" "$work/broken.out" ||
  { cat "$work/broken.out"; fail "the checker missed a fault"; }

[ "$(digest "$work/site")" = "$before" ] || fail "the source changed"
echo "$test_name: the sample site converted flat and as a tree, every reference checked"
