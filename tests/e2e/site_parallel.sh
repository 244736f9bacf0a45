#!/usr/bin/env bash
# A site converted in parts by GNU parallel (jobs of a few files each, given the plan as name
# table) equals one whole run, byte for byte, flat and as a tree.
set -euo pipefail
build=${VARNO_BINARY_DIR:?}
bin="$build/pagemend/pagemend"
[ -x "$bin" ] || { echo "missing $bin"; exit 1; }
if ! command -v parallel > /dev/null; then
  if [ "${VARNO_REQUIRE_TOOLS:-0}" = 1 ]; then
    echo "site parallel: GNU parallel is not installed (VARNO_REQUIRE_TOOLS=1)"
    exit 1
  fi
  echo "site parallel: skipped, GNU parallel is not installed"
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/pagemend-parallel.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "site parallel: $*"; exit 1; }
. "$(dirname "$0")/site_lib.bash"

make_site "$work/site"
for form in "" --tree; do
  "$bin" --site $form "$work/site" "$work/whole$form" < /dev/null > /dev/null 2>&1 ||
    fail "whole run $form: status $?"
  rm "$work/whole$form/PAGEMEND.LST"
  "$bin" --plan --site $form "$work/site" > "$work/plan$form" || fail "plan $form: status $?"
  # The file lines' first column (the fixture's names hold no byte the plan escapes).
  sed -n '2,/^page\treference\treason$/p' "$work/plan$form" | sed '$d' | cut -f1 > "$work/files$form"
  parallel --will-cite -j 4 -N 7 -a "$work/files$form" \
    "$bin" --site $form --names "$work/plan$form" "$work/site" "$work/parts$form" < /dev/null \
    > /dev/null 2>&1 || fail "parallel run $form: status $?"
  diff -r "$work/whole$form" "$work/parts$form" > "$work/diff" ||
    fail "parts $form differ from one run: $(head -5 "$work/diff")"
done
echo "site parallel: ok"
