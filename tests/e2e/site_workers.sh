#!/usr/bin/env bash
# pagemend --site gives the same output folder, byte for byte, whatever the number of workers,
# flat and as a tree, and a rerun over its own output changes nothing.
set -euo pipefail
build=${VARNO_BINARY_DIR:?}
bin="$build/pagemend/pagemend"
[ -x "$bin" ] || { echo "missing $bin"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/pagemend-site.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "site workers: $*"; exit 1; }
. "$(dirname "$0")/site_lib.bash"

make_site "$work/site"
(cd "$work/site" && find . -type f -exec sha256sum {} + | sort) > "$work/before"
for form in "" --tree; do
  for workers in 0 1 8; do
    VARNO_WORKERS=$workers "$bin" --site $form "$work/site" "$work/out$form$workers" \
      < /dev/null > "$work/log" 2>&1 || fail "--site $form with $workers workers: status $?"
  done
  diff -r "$work/out${form}0" "$work/out${form}1" > /dev/null || fail "$form: 0 and 1 workers differ"
  diff -r "$work/out${form}0" "$work/out${form}8" > /dev/null || fail "$form: 0 and 8 workers differ"
  cp -a "$work/out${form}0" "$work/again"
  "$bin" --site $form "$work/site" "$work/again" < /dev/null > "$work/log" 2>&1 ||
    fail "rerun $form: status $?"
  grep -q " 0 pages and style sheets converted, 0 files copied" "$work/log" ||
    fail "rerun $form did work: $(tail -1 "$work/log")"
  diff -r "$work/out${form}0" "$work/again" > /dev/null || fail "rerun $form changed the output"
  rm -rf "$work/again"
done
(cd "$work/site" && find . -type f -exec sha256sum {} + | sort) | cmp -s - "$work/before" ||
  fail "the site was changed"
# Every name is a short name in capitals.
bad=$(cd "$work/out--tree0" && find . -mindepth 1 | grep -Ev '^\.(/[A-Z0-9_]{1,8}(\.[A-Z0-9_]{1,3})?)+$' || true)
[ -z "$bad" ] || fail "names that are no short names: $bad"
echo "site workers: ok"
