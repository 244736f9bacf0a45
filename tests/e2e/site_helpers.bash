# Shared by the site_*.sh tests of pagemend --site: the paths, a scratch folder removed at the
# end, failing, skipping when a tool is missing (failing instead under VARNO_REQUIRE_TOOLS=1, as
# CI runs, where every tool is installed), a site run and a digest of a tree.
build=${VARNO_BINARY_DIR:?}
src=${VARNO_SOURCE_DIR:?}
bin="$build/pagemend/pagemend"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
test_name=$(basename "$0" .sh)
[ -x "$bin" ] || { echo "$test_name: FAIL: $bin not built"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/$test_name.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() { echo "$test_name: FAIL: $*"; exit 1; }

# need WHAT COMMAND...: goes on when COMMAND succeeds; otherwise skips (status 77, which CTest
# counts as skipped), or fails when VARNO_REQUIRE_TOOLS=1.
need() {
  local what=$1
  shift
  "$@" >/dev/null 2>&1 && return 0
  [ "${VARNO_REQUIRE_TOOLS:-0}" = 1 ] && fail "$what is missing (VARNO_REQUIRE_TOOLS=1)"
  echo "$test_name: $what is missing, skipped"
  exit 77
}

# site OUTDIR SOURCE [OPTION...]: converts SOURCE into OUTDIR; the status is in $status, what it
# wrote in $work/site.out.
site() {
  local out=$1 source=$2
  shift 2
  status=0
  "$bin" --site "$@" -- "$source" "$out" </dev/null >"$work/site.out" 2>&1 || status=$?
}

# site_ok OUTDIR SOURCE [OPTION...]: site, which must end with status 0.
site_ok() {
  site "$@"
  [ "$status" = 0 ] ||
    { tail -n 20 "$work/site.out"; fail "pagemend --site $* ended with $status"; }
}

# links SOURCE OUTDIR: the reference checker, which must pass.
links() {
  python3 "$here/site_links.py" "$1" "$2" >"$work/links.out" 2>&1 ||
    { cat "$work/links.out"; fail "the references of $2 do not reach their files"; }
  tail -n 1 "$work/links.out"
}

# digest FOLDER: one line that changes when any name, type, link or byte under FOLDER does.
digest() {
  (cd "$1" && find . -printf '%y %p %l\n' | LC_ALL=C sort &&
     find . -type f -print0 | LC_ALL=C sort -z | xargs -0 -r sha256sum) | sha256sum | cut -d' ' -f1
}
