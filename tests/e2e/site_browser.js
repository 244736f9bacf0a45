// Opens every page of a site and of its conversion in a real browser (Chromium, headless, from
// file:// with the network off) and compares what each page fetched.
//
//   node site_browser.js SOURCE OUTDIR
//
// OUTDIR/PAGEMEND.LST maps the source files to their outputs. For each page of the manifest, the
// source page and its converted page are opened in turn; every request is recorded with whether
// it succeeded. The check fails when a file the source page fetched is not fetched by the
// converted page (the request failed or went elsewhere), when the converted page fetches a file
// that is not the output of one the source page fetched, or when a picture or other plain file
// fetched holds other bytes than its source. Requests that leave file:// are stopped (the network
// is off) and must be the same on both sides.
//
// Environment: VARNO_PUPPETEER_DIR, a folder where `npm install puppeteer-core` was run;
// CHROMIUM, the browser to start (default: chromium on PATH).
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { fileURLToPath, pathToFileURL } = require('url');

const PAGE = /\.(htm|html|shtml|xhtml)$/i;
const CONVERTED = /\.(htm|html|shtml|xhtml|css)$/i;

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    const candidate = path.join(dir || '.', 'chromium');
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      return candidate;
    } catch (e) { /* not here */ }
  }
  return null;
}

// A field of the plan's lines: \\, \t, \r, \n and \xHH stand for a backslash, tab, CR, LF and
// the byte HH.
function unquote(field) {
  const plain = { '\\': '\\', t: '\t', r: '\r', n: '\n' };
  return field.replace(/\\(\\|t|r|n|x[0-9A-Fa-f]{2})/g,
                       (_, c) => plain[c] || String.fromCharCode(parseInt(c.slice(1), 16)));
}

function readManifest(outdir) {
  const text = fs.readFileSync(path.join(outdir, 'PAGEMEND.LST'), 'latin1');
  const map = new Map();
  const lines = text.split('\n');
  // Lines before the header (the run's own record of what it converted) are no files.
  const header = lines.findIndex((line) => line.startsWith('source\tnew name'));
  lines.slice(header + 1).forEach((line) => {
    line = line.replace(/\r$/, '');
    if (!line) return;
    const fields = line.split('\t');
    map.set(unquote(fields[0]).replace(/^\/+/, ''),
            unquote(fields[1]).replace(/\\/g, '/').replace(/^\/+/, ''));
  });
  return map;
}

// The path of a file:// address relative to root, or null when it lies outside root.
function relative(root, url) {
  let file;
  try {
    const u = new URL(url);
    u.search = '';
    u.hash = '';
    file = fileURLToPath(u);
  } catch (e) {
    return null;
  }
  const rel = path.relative(root, file);
  return rel.startsWith('..') || path.isAbsolute(rel) ? null : rel.split(path.sep).join('/');
}

// Opens url in a new tab; returns {ok: Set, failed: Set, external: Set} of what it fetched.
async function visit(browser, root, url) {
  const tab = await browser.newPage();
  const seen = { ok: new Set(), failed: new Set(), external: new Set() };
  await tab.setRequestInterception(true);
  tab.on('request', (request) => {
    const u = request.url();
    if (u.startsWith('file:') || u.startsWith('data:')) {
      request.continue().catch(() => {});
    } else {
      seen.external.add(u);
      request.abort('internetdisconnected').catch(() => {});
    }
  });
  const record = (request, ok) => {
    const u = request.url();
    if (!u.startsWith('file:')) return;
    const rel = relative(root, u);
    (ok ? seen.ok : seen.failed).add(rel === null ? 'outside:' + u : rel);
  };
  tab.on('requestfinished', (request) => {
    const response = request.response();
    record(request, response !== null && (response.status() === 0 || response.ok()));
  });
  tab.on('requestfailed', (request) => record(request, false));
  try {
    await tab.goto(url, { waitUntil: 'networkidle0', timeout: 20000 });
  } catch (e) {
    // A redirect page moves on while it loads; what it fetched is recorded all the same.
  }
  await new Promise((resolve) => setTimeout(resolve, 300));
  await tab.close();
  for (const rel of seen.ok) seen.failed.delete(rel);
  return seen;
}

async function main() {
  const [source, outdir] = process.argv.slice(2).map((p) => p && fs.realpathSync(p));
  if (!source || !outdir) {
    console.error('usage: node site_browser.js SOURCE OUTDIR');
    process.exit(2);
  }
  const chromium = findChromium();
  if (!chromium) {
    console.error('site_browser: no chromium on PATH and no CHROMIUM set');
    process.exit(2);
  }
  const puppeteer = require(path.join(process.env.VARNO_PUPPETEER_DIR || '.', 'node_modules',
                                      'puppeteer-core'));
  const manifest = readManifest(outdir);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'site-browser-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update',
                '--disable-sync', '--user-data-dir=' + profile];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromium, ignoreDefaultArgs: true,
                                           args, pipe: true });
  const problems = [];
  let pages = 0;
  let fetched = 0;
  try {
    for (const [rel, out] of manifest) {
      if (!PAGE.test(rel)) continue;
      pages++;
      const before = await visit(browser, source, pathToFileURL(path.join(source, rel)).href);
      const after = await visit(browser, outdir, pathToFileURL(path.join(outdir, out)).href);
      const expected = new Map();
      for (const file of before.ok) {
        if (file.startsWith('outside:')) continue;
        if (!manifest.has(file)) {
          problems.push(`${rel}: fetched ${file}, which the manifest does not name`);
          continue;
        }
        expected.set(manifest.get(file), file);
      }
      fetched += expected.size;
      for (const [want, file] of expected) {
        if (after.ok.has(want)) {
          if (!CONVERTED.test(file) &&
              !fs.readFileSync(path.join(source, file))
                  .equals(fs.readFileSync(path.join(outdir, want)))) {
            problems.push(`${rel}: ${want} holds other bytes than ${file}`);
          }
        } else {
          const how = after.failed.has(want) ? 'fails' : 'is not made';
          problems.push(`${rel} (${out}): the request for ${file} (${want}) ${how}`);
        }
      }
      for (const got of after.ok) {
        if (!expected.has(got)) {
          problems.push(`${rel} (${out}): fetches ${got}, which the source page does not`);
        }
      }
      for (const u of before.external) {
        if (!after.external.has(u)) problems.push(`${rel}: the request for ${u} went`);
      }
    }
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  for (const p of problems.slice(0, 40)) console.log('FAIL: ' + p);
  if (problems.length > 40) console.log(`FAIL: ... and ${problems.length - 40} more`);
  console.log(`site_browser: ${pages} pages opened on both sides, ${fetched} files fetched by ` +
              `the source pages, ${problems.length} problems`);
  process.exit(problems.length ? 1 : 0);
}

main().catch((e) => {
  console.error('site_browser: ' + (e && e.stack ? e.stack : e));
  process.exit(2);
});
