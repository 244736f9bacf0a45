#!/usr/bin/env bash
# Builds the project and runs pagemend, in this terminal, on a copy of the sample saved web page
# (examples/page) in a temporary folder, so the checkout stays as it is. The page is converted
# with --files, so that it shows its images from the page's folder afterwards.
#   scripts/run.sh            converts holiday.html of the copy
#   scripts/run.sh PAGE       converts another page of the copy (e.g. longpagename.html)
#   scripts/run.sh demo       starts the sample program instead: a tour of the library
#   scripts/run.sh site       converts a copy of the sample site (examples/site) with --site
#                             into a new folder (flat; TREE=1 keeps the folders, --tree), after
#                             showing its plan, and lists the result
# The temporary folder is removed at the end; KEEP=1 scripts/run.sh keeps it (and says where).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
cmake --preset default >/dev/null
cmake --build --preset default
if [ "${1:-}" = demo ]; then
  exec "$here/build/default/examples/varnodemo"
fi
bin="$here/build/default/pagemend/pagemend"

if [ "${1:-}" = site ]; then
  work="$(mktemp -d "${TMPDIR:-/tmp}/pm.XXXXXX")"
  if [ "${KEEP:-0}" = 1 ]; then
    trap 'echo "The folders stay in $work (KEEP=1); open $work/out/INDEX.HTM in a browser."' EXIT
  else
    trap 'rm -rf "$work"' EXIT
  fi
  cp -R "$here/examples/site" "$work/site"
  options=()
  [ "${TREE:-0}" = 1 ] && options=(--tree)
  echo "The plan for the sample site (source, new name, kind, why; then the references left):"
  "$bin" --plan --site "${options[@]}" -- "$work/site" || true
  echo
  status=0
  "$bin" --site "${options[@]}" -- "$work/site" "$work/out" || status=$?
  echo
  echo "pagemend --site ended with status $status. The converted site in $work/out:"
  (cd "$work/out" && find . -type f | sed 's|^\./||' | LC_ALL=C sort |
     if command -v column >/dev/null; then column -c 100; else cat; fi)
  [ "${KEEP:-0}" = 1 ] ||
    echo "(KEEP=1 scripts/run.sh site keeps the folder to open INDEX.HTM in a browser.)"
  exit "$status"
fi

# A short folder name keeps the question with the page's path on one row.
work="$(mktemp -d "${TMPDIR:-/tmp}/pm.XXXXXX")"
cleanup() {
  if [ "${KEEP:-0}" = 1 ]; then
    echo "The copy stays in $work/page (KEEP=1); open $work/page/${page:-holiday.html} in a browser."
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT
cp -R "$here/examples/page" "$work/page"
page="${1:-holiday.html}"
cd "$work/page"
status=0
"$bin" --files "$page" || status=$?
echo
echo "pagemend ended with status $status. The copy in $work/page:"
ls -l "$work/page"
if [ -f "$work/page/OLDWEB.HTM" ]; then
  echo
  echo "Changes (old page OLDWEB.HTM against the converted $page):"
  diff OLDWEB.HTM "$page" || true
fi
[ "${KEEP:-0}" = 1 ] || echo "(KEEP=1 scripts/run.sh keeps the folder to open the page in a browser.)"
exit "$status"
