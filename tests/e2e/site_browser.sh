#!/usr/bin/env bash
# The sample site in a real browser: headless Chromium opens every page of the source and of its
# conversion (flat and --tree) from file:// with the network off, and each converted page must
# fetch the outputs of exactly the files its source page fetched (site_browser.js).
# Needs node, chromium (on PATH, or CHROMIUM) and puppeteer-core installed with npm in the folder
# VARNO_PUPPETEER_DIR (.ci/run does that in a scratch folder; no browser is downloaded).
set -euo pipefail
. "$(dirname "$0")/site_helpers.bash"
need python3 python3 -c ''
need node node -e ''
need chromium test -x "${CHROMIUM:-$(command -v chromium || true)}"
need "puppeteer-core (VARNO_PUPPETEER_DIR)" \
  test -f "${VARNO_PUPPETEER_DIR:-/nonexistent}/node_modules/puppeteer-core/package.json"
cp -R "$src/examples/site" "$work/site"
for mode in flat tree; do
  options=()
  [ "$mode" = flat ] || options=(--tree)
  site_ok "$work/$mode" "$work/site" "${options[@]}"
  node "$here/site_browser.js" "$work/site" "$work/$mode" ||
    fail "$mode: the browser saw a difference"
done
echo "$test_name: each page of the sample site fetches the same files converted, flat and as a tree"
