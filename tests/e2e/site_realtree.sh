#!/usr/bin/env bash
# A real documentation tree of this machine converted flat and --tree: the GLib, GObject and GIO
# manuals (Debian's libglib2.0-doc: close to 400 pages with their pictures and style sheets,
# linking to each other's folders). Every page and file is in OUTDIR, every name is upper-case
# 8.3, and every reference that reached a file of the tree reaches its output (site_links.py).
# VARNO_DOC_DIRS names other manual folders (blank-separated) to take instead.
set -euo pipefail
. "$(dirname "$0")/site_helpers.bash"
need python3 python3 -c ''
manuals="/usr/share/gtk-doc/html/glib /usr/share/gtk-doc/html/gobject /usr/share/gtk-doc/html/gio"
read -r -a dirs <<<"${VARNO_DOC_DIRS:-$manuals}"
for dir in "${dirs[@]}"; do
  need "the manual $dir (Debian's libglib2.0-doc)" test -f "$dir/index.html"
done
mkdir "$work/doc"
for dir in "${dirs[@]}"; do cp -RL "$dir" "$work/doc/"; done
before=$(digest "$work/doc")
pages=$(find "$work/doc" -type f -iname '*.htm*' | wc -l)
files=$(find "$work/doc" -type f | wc -l)
for mode in flat tree; do
  options=()
  [ "$mode" = flat ] || options=(--tree)
  site_ok "$work/$mode" "$work/doc" "${options[@]}"
  links "$work/doc" "$work/$mode"
  written=$(find "$work/$mode" -type f ! -name PAGEMEND.LST | wc -l)
  [ "$written" = "$files" ] || fail "$mode: $written files written of $files"
done
[ "$(digest "$work/doc")" = "$before" ] || fail "the source changed"
echo "$test_name: $pages pages and $((files - pages)) other files converted flat and as a tree"
