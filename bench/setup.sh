# What the benches start with (sourced from bench/<name>/*.sh): $here the checkout, $bin the
# pagemend to time (from VARNO_BINARY_DIR, default build/default, built when missing), $work the
# folder to work in (BENCH_DIR, else a temporary one removed at the end), and median FILE COLUMN
# (a middle pair averaged to MEDIAN_DIGITS decimals, default 3).
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
build="${VARNO_BINARY_DIR:-$here/build/default}"
# The runs change directory: a relative build folder is taken from where the script was started.
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
bin="$build/pagemend/pagemend"
if [ ! -x "$bin" ]; then
  (cd "$here" && cmake --preset default >/dev/null && cmake --build --preset default --target pagemend)
fi
[ -x /usr/bin/time ] || { echo "$(basename "$0") needs /usr/bin/time (GNU time)" >&2; exit 1; }
if [ -n "${BENCH_DIR:-}" ]; then
  work="$BENCH_DIR"
  mkdir -p "$work"
else
  work="$(mktemp -d "${TMPDIR:-/tmp}/pagemend-$(basename "$(dirname "$0")")-bench.XXXXXX")"
  trap 'rm -rf "$work"' EXIT
fi

# The median of column $2 of file $1.
median() {
  sort -g -k"$2","$2" "$1" | awk -v c="$2" -v d="${MEDIAN_DIGITS:-3}" '{v[NR] = $c} END {
    if (NR % 2) print v[(NR + 1) / 2]; else printf "%.*f\n", d, (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}
