#!/usr/bin/env python3
"""Converts real saved pages with pagemend and checks each result against an expectation worked
out apart from pagemend: the tags and attributes as Python's own HTML parser reads them, with the
short-name plan applied to every SRC, LOWSRC, HREF and BACKGROUND value.

    bench/pagemend/real_pages.py [--limit N] [--seed S] PAGE_OR_FOLDER ...

Folders are searched for *.htm and *.html files; N of them (default 300) are picked at random.
Each page is copied to a temporary folder and converted there through a pipe
(printf 'YN' | pagemend page.html); the original is never touched. A page counts as:
  same       converted exactly as expected, exit status 0, OLDWEB.HTM holds the old bytes
  by design  differs only where the parser reads no tags: inside comments, <script> or <style>,
             where pagemend reads tags like everywhere else
  DIFFERENT  any other difference (printed with its place), or a wrong exit status or backup
Environment: VARNO_BINARY_DIR (default build/default).
"""
import argparse
import html.parser
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

ENDINGS = {".IMG", "JPEG", ".JPG", "PICT", ".GIF", ".XBM", ".HTM", "HTML"}
REFERENCE_ATTRIBUTES = {"src", "lowsrc", "href", "background"}
# The parser's own patterns for a tag's name and its attributes, with blanks meaning ASCII blanks
# only (the page is read as bytes, one character per byte).
TAG_NAME = re.compile(html.parser.tagfind_tolerant.pattern, re.ASCII)
ATTRIBUTE = re.compile(html.parser.attrfind_tolerant.pattern, re.ASCII)
UPPER = str.maketrans("abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ")


def plan(reference):
    """The short name written for a reference, or None when it is left as it is."""
    r = reference
    if "#" in r:
        r = r[: r.index("#")]
    if ":" in r:
        return None
    if r[-4:].translate(UPPER) not in ENDINGS:
        return None
    slash = r.rfind("/", 0, len(r) - 1)
    if slash >= 0:
        r = r[slash + 1 :]
    name, i = "", 0
    while i < len(r) and r[i] != "." and len(name) < 8:
        name += r[i]
        i += 1
    if i == len(r):
        return name
    dot = r.find(".", i, len(r) - 1)
    if dot >= 0:
        ext = r[dot:]
        if len(ext) > 4:
            ext = ".JPG" if ext == ".JPEG" else ext[:4]
        name += ext
    return name


class Reader(html.parser.HTMLParser):
    """Collects the value spans to rewrite and the spans where the parser reads no tags."""

    def __init__(self, text):
        super().__init__(convert_charrefs=False)
        self.text = text
        self.line_starts = [0] + [m.end() for m in re.finditer("\n", text)]
        self.changes = []  # (start, end, new value)
        self.untagged = []  # (start, end) of comments and script/style contents
        self.raw_start = None

    def position(self):
        line, column = self.getpos()
        return self.line_starts[line - 1] + column

    def handle_starttag(self, tag, attrs):
        start = self.position()
        raw = self.get_starttag_text()
        k = TAG_NAME.match(raw, 1).end()
        while k < len(raw):
            m = ATTRIBUTE.match(raw, k)
            if not m:
                break
            if m.group(1).lower() in REFERENCE_ATTRIBUTES and m.group(3) is not None:
                a, b = m.span(3)
                if raw[a : a + 1] in ("'", '"'):
                    a, b = a + 1, b - 1
                new = plan(raw[a:b])
                if new is not None:
                    self.changes.append((start + a, start + b, new))
            k = m.end()
        if tag in self.CDATA_CONTENT_ELEMENTS:
            self.raw_start = start + len(raw)

    handle_startendtag = handle_starttag

    def handle_endtag(self, tag):
        if self.raw_start is not None:
            self.untagged.append((self.raw_start, self.position()))
            self.raw_start = None

    def handle_comment(self, data):
        start = self.position()
        self.untagged.append((start, start + len(data) + 7))

    def handle_decl(self, data):
        start = self.position()
        self.untagged.append((start, start + len(data) + 3))


def expected_page(text):
    reader = Reader(text)
    reader.feed(text)
    reader.close()
    if reader.raw_start is not None:
        reader.untagged.append((reader.raw_start, len(text)))
    out, at = [], 0
    changes = reader.changes
    for start, end, new in changes:
        out.append(text[at:start])
        out.append(new)
        at = end
    out.append(text[at:])
    return "".join(out), reader.untagged, changes


def first_difference(a, b):
    n = min(len(a), len(b))
    i = next((i for i in range(n) if a[i] != b[i]), n)
    return i


def inside(spans, position):
    return any(s <= position < e for s, e in spans)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--limit", type=int, default=300)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("paths", nargs="+")
    args = ap.parse_args()
    here = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    build = os.environ.get("VARNO_BINARY_DIR", os.path.join(here, "build", "default"))
    binary = os.path.join(os.path.abspath(build), "pagemend", "pagemend")

    pages = []
    for p in args.paths:
        if os.path.isdir(p):
            for root, _, files in os.walk(p):
                pages += [os.path.join(root, f) for f in files if f.lower().endswith((".htm", ".html"))]
        else:
            pages.append(p)
    pages = sorted(set(pages))
    random.Random(args.seed).shuffle(pages)
    pages = pages[: args.limit]

    counts = {"same": 0, "by design": 0, "DIFFERENT": 0}
    references = 0
    work = tempfile.mkdtemp(prefix="pagemend-real.")
    try:
        for page in pages:
            with open(page, "rb") as f:
                old = f.read()
            if not old:
                continue
            text = old.decode("latin-1")
            want, untagged, changes = expected_page(text)
            references += len(changes)
            folder = tempfile.mkdtemp(dir=work)
            shutil.copyfile(page, os.path.join(folder, "page.html"))
            run = subprocess.run([binary, "page.html"], cwd=folder, input=b"YN",
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            with open(os.path.join(folder, "page.html"), "rb") as f:
                got = f.read().decode("latin-1")
            backup = os.path.join(folder, "OLDWEB.HTM")
            backup_ok = os.path.exists(backup) and open(backup, "rb").read() == old
            leftover = os.path.exists(os.path.join(folder, "BWTEMP.WEB"))
            shutil.rmtree(folder)
            if run.returncode != 0 or not backup_ok or leftover:
                counts["DIFFERENT"] += 1
                print(f"DIFFERENT {page}: status {run.returncode}, backup "
                      f"{'kept' if backup_ok else 'WRONG'}, BWTEMP.WEB "
                      f"{'left' if leftover else 'gone'} {run.stderr.decode(errors='replace').strip()}")
                continue
            if got == want:
                counts["same"] += 1
                continue
            at = first_difference(got, want)
            # Positions in the expected page before the first difference are those of the old
            # page shifted by the rewrites before it; find the old page's position of `at`.
            shift = 0
            for start, end, new in changes:
                if start + shift >= at:
                    break
                shift += len(new) - (end - start)
            reader_pos = at - shift
            if inside(untagged, reader_pos):
                counts["by design"] += 1
            else:
                counts["DIFFERENT"] += 1
                print(f"DIFFERENT {page} at byte {reader_pos}: got {got[at - 40:at + 40]!r}")
                print(f"                   expected {want[at - 40:at + 40]!r}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    total = sum(counts.values())
    print(f"{total} pages, {references} references to rewrite: {counts['same']} same, {counts['by design']} differ only inside "
          f"comments or scripts, {counts['DIFFERENT']} different")
    return 1 if counts["DIFFERENT"] else 0


if __name__ == "__main__":
    sys.exit(main())
