#!/usr/bin/env python3
"""Writes a saved site for pagemend --site to convert: pages of real markup with references to
each other and to pictures, in nested folders with names that clash once cut to 8.3.

    make_site.py OUTPUT [--pages N] [--images M] [--seed S] [--from FOLDER ...]

The pages (default 10,000) are 5-100 KB each: runs of real markup cut at tag boundaries from the
*.htm and *.html files found in the --from folders (default: the HTML manuals of this machine,
/usr/share/doc and /usr/share/gtk-doc), with, every kilobyte or so, a picture (IMG SRC, a
BACKGROUND, a style="" url()), a link to another page (some with a fragment, a query or a %20),
a style sheet, or a reference to another site or a file that is not there. The pictures (default
50,000) are 1-50 KB each, a GIF, JPEG or PNG signature followed by random bytes, in folders
three deep; most of their names share their first eight letters with many others (as a camera's
IMG_2019... names do), so the plan needs numbered variants. Each folder of pages has an
index.html. The same arguments give the same site, byte for byte.
"""
import argparse
import os
import random
import sys

# The page bench's reader of real pages, imported without leaving compiled files in the checkout
# (the kill test runs this script from there).
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "pagemend"))
from make_page import real_pages  # noqa: E402

WORDS = ("harbour lighthouse market square village church bridge river valley mountain "
         "station museum garden castle tower street beach evening morning summer").split()
PICTURE_STEMS = ["IMG_2019", "IMG_2020", "holiday_photo_", "harbourview", "DSC_0", "scan-page-",
                 "PhotoFromTheMarket", "thumbnail_small_", "Picture", "background_tile_"]
PICTURE_TYPES = [(".jpg", b"\xff\xd8\xff\xe0\x00\x10JFIF\x00"), (".jpeg", b"\xff\xd8\xff\xdb"),
                 (".gif", b"GIF89a"), (".GIF", b"GIF87a"), (".png", b"\x89PNG\r\n\x1a\n"),
                 (".PNG", b"\x89PNG\r\n\x1a\n")]
PAGE_STEMS = ["chapter-overview-", "IntroductionPart", "section_", "Reference Manual ", "page",
              "appendix-"]
DEFAULT_FROM = ["/usr/share/doc", "/usr/share/gtk-doc"]


def relative(from_folder, to_path):
    return os.path.relpath(to_path, from_folder or ".").replace(os.sep, "/")


def quote(path):
    return path.replace(" ", "%20")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("output")
    ap.add_argument("--pages", type=int, default=10_000)
    ap.add_argument("--images", type=int, default=50_000)
    ap.add_argument("--seed", type=int, default=1998)
    ap.add_argument("--from", dest="folders", nargs="+", default=DEFAULT_FROM)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    markup = [page for page in real_pages(args.folders) if len(page) > 200]
    if not markup:
        sys.exit("make_site.py: no *.htm or *.html file in " + " ".join(args.folders))

    page_folders = [""] + ["docs/part%d/chapter%d" % (p, c) for p in range(1, 6)
                           for c in range(1, 9)] + ["docs/part%d" % p for p in range(1, 6)]
    pages = []
    for folder in page_folders:
        pages.append(os.path.join(folder, "index.html") if folder else "index.html")
    while len(pages) < args.pages:
        stem = rng.choice(PAGE_STEMS)
        pages.append(os.path.join(rng.choice(page_folders), "%s%d%s" % (
            stem, len(pages), rng.choice([".html", ".htm", ".HTML", ".shtml"]))))
    pages = pages[:args.pages]
    image_folders = ["pictures/%s/%s/%d" % (a, b, n) for a in WORDS[:6] for b in WORDS[6:12]
                     for n in range(1, 4)]
    images = []
    for i in range(args.images):
        ext, _ = rng.choice(PICTURE_TYPES)
        images.append(os.path.join(rng.choice(image_folders), "%s%05d%s" % (
            rng.choice(PICTURE_STEMS), i, ext)))
    sheets = ["styles/site.css", "styles/print/site.css"]

    def write(rel, data):
        path = os.path.join(args.output, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)

    for i, rel in enumerate(images):
        signature = dict(PICTURE_TYPES)[os.path.splitext(rel)[1]]
        write(rel, signature + rng.randbytes(rng.randint(1_000, 50_000) - len(signature)))
    for sheet in sheets:
        folder = os.path.dirname(sheet)
        refs = rng.sample(images, 6)
        imported = "print/site.css" if sheet == sheets[0] else "../site.css"
        css = "@import \"%s\";\nbody { background: url(%s) }\nh1 { background: url('%s') }\n" % (
            imported, quote(relative(folder, refs[0])), quote(relative(folder, refs[1])))
        write(sheet, css.encode())

    for rel in pages:
        folder = os.path.dirname(rel)
        size = rng.randint(5_000, 100_000)
        out = [b"<HTML><HEAD><TITLE>%s</TITLE>" % rng.choice(WORDS).encode(),
               b"<LINK REL=\"stylesheet\" HREF=\"%s\"></HEAD><BODY>\n" % quote(
                   relative(folder, rng.choice(sheets))).encode()]
        written = sum(len(b) for b in out)
        while written < size:
            page = rng.choice(markup)
            start = page.find(b"<", rng.randrange(len(page)))
            if start < 0:
                continue
            end = page.rfind(b"<", start, start + rng.randint(300, 2000))
            piece = page[start:end] if end > start else page[start:start + 300]
            r = rng.random()
            if r < 0.45:
                ref = b"<IMG SRC=\"%s\" ALT=\"%s\">" % (
                    quote(relative(folder, rng.choice(images))).encode(),
                    rng.choice(WORDS).encode())
            elif r < 0.55:
                ref = b"<TD BACKGROUND=\"%s\">" % relative(folder, rng.choice(images)).encode()
            elif r < 0.6:
                ref = b"<DIV STYLE=\"background: url('%s')\"></DIV>" % relative(
                    folder, rng.choice(images)).encode()
            elif r < 0.9:
                target = quote(relative(folder, rng.choice(pages)))
                ref = b"<A HREF=\"%s%s\">%s</A>" % (
                    target.encode(), rng.choice([b"", b"", b"#s2", b"?print=1"]),
                    rng.choice(WORDS).encode())
            elif r < 0.95:
                ref = b"<A HREF=\"http://www.example.com/%s.html\">away</A>" % rng.choice(
                    WORDS).encode()
            else:
                ref = b"<IMG SRC=\"gone/%s.gif\">" % rng.choice(WORDS).encode()
            out += [piece, ref]
            written += len(piece) + len(ref)
        out.append(b"\n</BODY></HTML>\n")
        write(rel, b"".join(out))


if __name__ == "__main__":
    main()
