#!/usr/bin/env python3
"""Checks a converted site against its source, reference by reference, on disk.

    site_links.py SOURCE             lists how the references of SOURCE resolve
    site_links.py SOURCE OUTDIR      checks OUTDIR, the conversion of SOURCE

Every reference of every page (SRC, LOWSRC, HREF, BACKGROUND, the candidates of SRCSET, the URL of
a meta refresh, and in <style> blocks, style="" attributes and .css files every url(...) and
@import) is resolved as a browser resolves it against the file it stands in: relative to that
file's folder, "/" from the site's root, %XX decoded, the query and the fragment cut, a folder
taken to its index.html (or index.htm). A reference resolves when it reaches a regular file
inside the site.

With OUTDIR, the files are mapped through OUTDIR/PAGEMEND.LST (tab-separated: source path, new
name, kind, why ...; the lines up to its header "source<TAB>new name ..." name no files), and
the check fails when
  - a source file is not in the manifest, or its output is not in OUTDIR, or an output holds other
    bytes than its source (style sheets and pages are converted, so only other files compare);
  - OUTDIR holds a file the manifest does not name, or a name that is not upper-case 8.3, or two
    names of one folder that differ only in case, or two sources share one output;
  - a reference that resolved in the source does not reach the output of the same file in the
    converted copy of its page or style sheet, or loses its fragment; or a reference that did not
    resolve is not left exactly as written.
The references of a source file and of its output are paired in the order they stand.
Exit status: 0 when every check passes, 1 when one fails, 2 on a usage error.
"""
import html.parser
import os
import re
import sys
import urllib.parse

PAGE_ENDINGS = (b".htm", b".html", b".shtml", b".xhtml")
MANIFEST = b"PAGEMEND.LST"
# Bytes DOS takes in a file name besides A-Z, 0-9 and the bytes from 128 up.
DOS_SPECIALS = set(b"!#$%&'()-@^_`{}~")
RESERVED = {b"CON", b"PRN", b"AUX", b"NUL", b"CLOCK$"} | {
    b"%s%d" % (d, n) for d in (b"COM", b"LPT") for n in range(1, 10)}
SCHEME = re.compile(rb"^[A-Za-z][A-Za-z0-9+.\-]*:")
CSS_COMMENT = re.compile(rb"/\*.*?\*/", re.S)
# A style sheet's references: @import with a string, url(...) quoted or not. A string elsewhere
# is passed over whole, as CSS reads it: a url( inside it is text.
CSS_REFERENCE = re.compile(
    rb"""@import\s*(?:"([^"]*)"|'([^']*)')|url\(\s*(?:"([^"]*)"|'([^']*)'|([^)"'\s]*))\s*\)"""
    rb"""|"(?:[^"\\\n]|\\.)*"|'(?:[^'\\\n]|\\.)*'""", re.I | re.S)
REFRESH = re.compile(rb"^\s*\d*(?:\.\d*)?\s*[;,]?\s*url\s*=\s*(.*)$", re.I | re.S)
REFERENCE_ATTRIBUTES = {"src", "lowsrc", "href", "background"}


def is_page(path):
    return path.lower().endswith(PAGE_ENDINGS)


def is_style_sheet(path):
    return path.lower().endswith(b".css")


def as_bytes(text):
    """The bytes of a value the HTML parser gave back (read as Latin-1, one character a byte)."""
    try:
        return text.encode("latin-1")
    except UnicodeEncodeError:  # a character reference beyond one byte: a browser sends UTF-8
        return text.encode("utf-8")


def css_references(css):
    """The url(...) and @import references of style sheet bytes, in order."""
    found = []
    for m in CSS_REFERENCE.finditer(CSS_COMMENT.sub(b"", css)):
        value = next((g for g in m.groups() if g is not None), None)
        if value is not None:
            found.append(value.strip())
    return found


class PageReader(html.parser.HTMLParser):
    """Collects a page's references, in the order they stand."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.found = []
        self.in_style = False

    def handle_starttag(self, tag, attrs):
        values = {}
        for name, value in attrs:
            if value is None:
                continue
            values.setdefault(name, value)
            raw = as_bytes(value)
            if name in REFERENCE_ATTRIBUTES:
                self.found.append(raw)
            elif name == "srcset":
                for candidate in raw.split(b","):
                    words = candidate.split()
                    if words:
                        self.found.append(words[0])
            elif name == "style":
                self.found += css_references(raw)
        if tag == "meta" and values.get("http-equiv", "").strip().lower() == "refresh":
            m = REFRESH.match(as_bytes(values.get("content", "")))
            if m:
                self.found.append(m.group(1).strip().strip(b"'\""))
        if tag == "style":
            self.in_style = True

    handle_startendtag = handle_starttag

    def handle_endtag(self, tag):
        if tag == "style":
            self.in_style = False

    def handle_data(self, data):
        if self.in_style:
            self.found += css_references(as_bytes(data))


def references(path):
    with open(path, "rb") as f:
        data = f.read()
    if is_style_sheet(path):
        return css_references(data)
    reader = PageReader()
    reader.feed(data.decode("latin-1"))
    reader.close()
    return reader.found


class Tree:
    """A folder of files, looked up as a browser looks up file:// addresses under it."""

    def __init__(self, root):
        self.root = os.path.realpath(root)

    def full(self, rel):
        return os.path.join(os.fsencode(self.root), rel) if rel else os.fsencode(self.root)

    def inside(self, full):
        real = os.path.realpath(full)
        root = os.fsencode(self.root)
        return real == root or real.startswith(root + b"/")

    def resolve(self, here, reference):
        """(path relative to the root, fragment or None) of a reference standing in the file
        `here`, or (None, reason) when it reaches no file of the tree."""
        r = re.sub(rb"[\t\n\r]", b"", reference).strip(b" \f")
        if SCHEME.match(r) or r.startswith(b"//") or r.startswith(b"\\\\"):
            return None, "external"
        r = r.replace(b"\\", b"/")
        fragment = None
        if b"#" in r:
            r, fragment = r.split(b"#", 1)
        r = r.split(b"?", 1)[0]
        if not r:
            return here, fragment
        r = urllib.parse.unquote_to_bytes(r)
        base = [] if r.startswith(b"/") else here.split(b"/")[:-1]
        parts = base
        for part in r.split(b"/"):
            if part in (b"", b"."):
                continue
            if part == b"..":
                if not parts:
                    return None, "outside"
                parts = parts[:-1]
            else:
                parts.append(part)
        rel = b"/".join(parts)
        full = self.full(rel)
        if not self.inside(full):
            return None, "outside"
        if r.endswith(b"/") or os.path.isdir(full):
            if not os.path.isdir(full):
                return None, "missing"
            for index in (b"index.html", b"index.htm"):
                candidate = os.path.join(full, index)
                if os.path.isfile(candidate) and self.inside(candidate):
                    return (rel + b"/" + index if rel else index), fragment
            return None, "folder without index"
        if os.path.isfile(full):
            return rel, fragment
        return None, "missing"

    def files(self):
        """Every regular file under the root, as paths relative to it (links into the tree
        followed, links out of it and anything that is not a regular file left out)."""
        found = []
        root = os.fsencode(self.root)
        for folder, dirs, names in os.walk(root, followlinks=True):
            dirs[:] = sorted(d for d in dirs if self.inside(os.path.join(folder, d)))
            for name in sorted(names):
                full = os.path.join(folder, name)
                if os.path.isfile(full) and self.inside(full):
                    found.append(os.path.relpath(full, root))
        return found


PLAN_ESCAPE = re.compile(rb"\\(\\|t|r|n|x[0-9A-Fa-f]{2})")


def unquote_plan(field):
    """A field of the plan's lines: \\\\, \\t, \\r, \\n and \\xHH stand for a backslash, tab, CR, LF
    and the byte HH."""
    def byte(m):
        e = m.group(1)
        if e[:1] == b"x":
            return bytes([int(e[1:], 16)])
        return {b"\\": b"\\", b"t": b"\t", b"r": b"\r", b"n": b"\n"}[e]
    return PLAN_ESCAPE.sub(byte, field)


def read_manifest(path):
    """{source path: output path}, both relative, with "/" between folders."""
    mapping = {}
    with open(path, "rb") as f:
        lines = f.read().split(b"\n")
    # Lines before the header (the run's own record of what it converted) are no files.
    headers = [i for i, line in enumerate(lines) if line.startswith(b"source\tnew name")]
    first = headers[0] + 1 if headers else 0
    for number, line in enumerate(lines[first:], first):
        line = line.rstrip(b"\r")
        if not line:
            continue
        fields = line.split(b"\t")
        if len(fields) < 2:
            raise ValueError("manifest line %d has no new name: %r" % (number + 1, line))
        source = unquote_plan(fields[0]).lstrip(b"/")
        mapping[source] = unquote_plan(fields[1]).replace(b"\\", b"/").lstrip(b"/")
    return mapping


def valid_dos_name(name):
    if name != name.upper() or name.count(b".") > 1:
        return False
    stem, _, ext = name.partition(b".")
    if not 1 <= len(stem) <= 8 or len(ext) > 3 or (b"." in name and not ext):
        return False
    if stem in RESERVED:
        return False
    return all(c >= 128 or chr(c).isalnum() and c < 128 or c in DOS_SPECIALS
               for c in stem + ext)


def show(path):
    return os.fsdecode(path) if isinstance(path, bytes) else str(path)


def list_source(source):
    tree = Tree(source)
    counts = {}
    for rel in tree.files():
        if not (is_page(rel) or is_style_sheet(rel)):
            continue
        for ref in references(tree.full(rel)):
            target, why = tree.resolve(rel, ref)
            key = "resolves" if target is not None else why
            counts[key] = counts.get(key, 0) + 1
            print("%s\t%s\t%s" % (show(rel), show(ref), show(target) if target is not None
                                  else why))
    print("site_links: " + ", ".join("%d %s" % (n, k) for k, n in sorted(counts.items())),
          file=sys.stderr)
    return 0


def check(source, outdir):
    src, out = Tree(source), Tree(outdir)
    problems = []
    manifest_path = os.path.join(os.fsencode(out.root), MANIFEST)
    if not os.path.isfile(manifest_path):
        print("FAIL: %s has no %s" % (outdir, MANIFEST.decode()))
        return 1
    try:
        mapping = read_manifest(manifest_path)
    except ValueError as e:
        print("FAIL: %s" % e)
        return 1

    # The files: every source file mapped, every output there and named for DOS.
    source_files = src.files()
    owners = {}
    for rel in source_files:
        if rel not in mapping:
            problems.append("%s is not in the manifest" % show(rel))
            continue
        new = mapping[rel]
        if new.lower() in owners:
            problems.append("%s and %s share the output %s" % (show(owners[new.lower()]),
                                                               show(rel), show(new)))
        owners[new.lower()] = rel
        full = out.full(new)
        if not os.path.isfile(full):
            problems.append("%s: its output %s is not in OUTDIR" % (show(rel), show(new)))
        elif not (is_page(rel) or is_style_sheet(rel)):
            with open(src.full(rel), "rb") as a, open(full, "rb") as b:
                if a.read() != b.read():
                    problems.append("%s: its copy %s holds other bytes" % (show(rel), show(new)))
    known = set(source_files)
    for rel in mapping:
        if rel not in known:
            problems.append("the manifest names %s, which is no file of the source" % show(rel))
    named = {new.lower() for new in mapping.values()} | {MANIFEST.lower()}
    seen = {}
    for rel in out.files() + [os.path.relpath(os.path.join(f, d), os.fsencode(out.root))
                              for f, ds, _ in os.walk(os.fsencode(out.root)) for d in ds]:
        folder, name = os.path.split(rel)
        if not valid_dos_name(name):
            problems.append("%s is no upper-case 8.3 name" % show(rel))
        if rel.lower() in seen and seen[rel.lower()] != rel:
            problems.append("%s and %s differ only in case" % (show(seen[rel.lower()]), show(rel)))
        seen[rel.lower()] = rel
        if os.path.isfile(out.full(rel)) and rel.lower() not in named:
            problems.append("OUTDIR holds %s, which the manifest does not name" % show(rel))

    # The references, source file by source file.
    total = resolved = kept = 0
    for rel in source_files:
        if not (is_page(rel) or is_style_sheet(rel)) or rel not in mapping:
            continue
        new = mapping[rel]
        if not os.path.isfile(out.full(new)):
            continue
        before, after = references(src.full(rel)), references(out.full(new))
        if len(before) != len(after):
            problems.append("%s has %d references, its output %s %d" % (
                show(rel), len(before), show(new), len(after)))
            continue
        for ref, converted in zip(before, after):
            total += 1
            target, fragment = src.resolve(rel, ref)
            if target is None:
                kept += 1
                if converted != ref:
                    problems.append("%s: %s (%s) became %s" % (show(rel), show(ref), fragment,
                                                               show(converted)))
                continue
            resolved += 1
            reached, reached_fragment = out.resolve(new, converted)
            want = mapping.get(target)
            if reached is None or want is None or reached != want:
                problems.append("%s: %s reaches %s (output %s), but it became %s, which reaches %s"
                                % (show(rel), show(ref), show(target), show(want), show(converted),
                                   show(reached) if reached is not None else reached_fragment))
            elif reached_fragment != fragment:
                problems.append("%s: %s lost its fragment: %s" % (show(rel), show(ref),
                                                                  show(converted)))
    for p in problems[:40]:
        print("FAIL: " + p)
    if len(problems) > 40:
        print("FAIL: ... and %d more" % (len(problems) - 40))
    print("site_links: %d files, %d references: %d resolved in the source, %d left as written; "
          "%d problems" % (len(source_files), total, resolved, kept, len(problems)))
    return 1 if problems else 0


def main(argv):
    if len(argv) == 2:
        return list_source(argv[1])
    if len(argv) == 3:
        return check(argv[1], argv[2])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
