#!/usr/bin/env bash
# The converted sample site on a DOS disk: copied with mtools into a new 1.44 MB FAT12 floppy
# image (MTOOLS_NO_VFAT=1: no long name for a name that is one in another case), its short names
# are every name exactly as OUTDIR holds it (flat and --tree) with no long name beside any, and
# copied back out it is OUTDIR again, byte for byte.
set -euo pipefail
. "$(dirname "$0")/site_helpers.bash"
need mtools command -v mformat mcopy mdir
export MTOOLS_NO_VFAT=1 MTOOLS_SKIP_CHECK=1
cp -R "$src/examples/site" "$work/site"
for mode in flat tree; do
  options=()
  [ "$mode" = flat ] || options=(--tree)
  site_ok "$work/$mode" "$work/site" "${options[@]}"
  img="$work/$mode.img"
  mformat -f 1440 -C -i "$img" :: || fail "mformat failed"
  (cd "$work/$mode" && mcopy -s -i "$img" -- * ::) >"$work/mcopy.out" 2>&1 ||
    { cat "$work/mcopy.out"; fail "$mode: mcopy failed"; }
  # The short names of every file and folder on the disk (mdir -/ lists each folder in turn),
  # with the long name mtools had to add where a name was no DOS name.
  mdir -/ -i "$img" :: | awk '
    /^Directory for / { dir = substr($0, 15); sub(/^::\/?/, "", dir); if (dir != "") dir = dir "/"
                        next }
    /^[^ ]/ && !/^Total/ {
      name = substr($0, 1, 8); ext = substr($0, 10, 3); gsub(/ +$/, "", name); gsub(/ +$/, "", ext)
      if (name == "." || name == "..") next
      long = $0 ~ /[0-9]:[0-9][0-9] +[^ ]/ ? " (long name " $NF ")" : ""
      print dir name (ext != "" ? "." ext : "") long
    }' | LC_ALL=C sort >"$work/disk"
  (cd "$work/$mode" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort) >"$work/outdir"
  diff "$work/outdir" "$work/disk" || fail "$mode: the disk lists other names than OUTDIR"
  mkdir "$work/$mode.back"
  mcopy -s -i "$img" '::*' "$work/$mode.back" >/dev/null 2>&1 || fail "$mode: copying back failed"
  diff -r "$work/$mode" "$work/$mode.back" || fail "$mode: the disk holds other bytes"
done
echo "$test_name: the converted sample site on a FAT12 floppy under the names OUTDIR holds"
