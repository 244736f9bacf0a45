#!/usr/bin/env python3
"""Writes a saved web page of about SIZE megabytes (10^6 bytes) of realistic markup: headings,
paragraphs of text, tables, many image tags (long names, paths, .jpeg/.gif/.png, fragments) and
many link tags (local pages, fragments, addresses with a scheme).

With --from, the page is built from real markup instead: the *.htm and *.html files found in the
folders named, one after another in a random order (the same order each time), again and again
until the size is reached.

usage: make_page.py SIZE_MB OUTPUT [--from FOLDER ...]
"""
import os
import random
import sys

WORDS = ("the harbour morning boat pier sky bay lighthouse market square second week travel "
         "photograph summer holiday village church bridge river valley mountain walk lunch "
         "evening sunset museum garden station train ticket family friends weather rain sun "
         "beach castle tower street window door table chair coffee bread fish wine").split()
DIRS = ["images/", "graphics/", "pics/2024/", "../shared/img/", "", "", "thumbnails/small/"]
EXTS = [".jpeg", ".JPEG", ".jpg", ".gif", ".GIF", ".png", ".xbm", ".pict", ".img"]
PAGES = [".html", ".htm", ".HTML", ".shtml", ".php"]


def name(rng):
    parts = [rng.choice(WORDS) for _ in range(rng.randint(1, 4))]
    return rng.choice(["_", "-", "", "."]).join(parts) + str(rng.randint(0, 999))


def block(rng):
    out = []
    out.append("<H2><A NAME=\"s%d\">%s</A></H2>\r\n" % (rng.randint(0, 9999),
                                                          " ".join(rng.sample(WORDS, 4)).title()))
    for _ in range(rng.randint(2, 5)):
        text = []
        for _ in range(rng.randint(20, 70)):
            r = rng.random()
            if r < 0.06:
                text.append("<IMG SRC=\"%s%s%s\" ALT=\"%s\" WIDTH=%d HEIGHT=%d>" % (
                    rng.choice(DIRS), name(rng), rng.choice(EXTS), rng.choice(WORDS),
                    rng.randint(16, 640), rng.randint(16, 480)))
            elif r < 0.10:
                ref = rng.choice([
                    "%s%s" % (name(rng), rng.choice(PAGES)),
                    "%s%s#%s" % (name(rng), rng.choice(PAGES), rng.choice(WORDS)),
                    "#%s" % rng.choice(WORDS),
                    "http://www.example.com/%s/%s.html" % (rng.choice(WORDS), name(rng)),
                ])
                text.append("<a href=\"%s\">%s</a>" % (ref, rng.choice(WORDS)))
            elif r < 0.13:
                text.append("<B>%s</B>" % rng.choice(WORDS))
            else:
                text.append(rng.choice(WORDS))
        out.append("<P>" + " ".join(text) + "</P>\r\n")
    if rng.random() < 0.3:
        out.append("<TABLE BORDER=1><TR><TD ALIGN=\"left\">%s</TD><TD>%s</TD></TR></TABLE>\r\n"
                   % (rng.choice(WORDS), rng.choice(WORDS)))
    return "".join(out)


def real_pages(folders):
    found = []
    for folder in folders:
        for root, dirs, files in os.walk(folder):
            dirs.sort()
            found += [os.path.join(root, f) for f in sorted(files)
                      if f.lower().endswith((".htm", ".html"))]
    pages = []
    for path in found:
        try:
            with open(path, "rb") as f:
                pages.append(f.read())
        except OSError:
            pass
    return pages


def main():
    size = int(float(sys.argv[1]) * 1_000_000)
    rng = random.Random(1998)
    if len(sys.argv) > 3 and sys.argv[3] == "--from":
        pages = real_pages(sys.argv[4:])
        if not pages:
            sys.exit("make_page.py: no *.htm or *.html file in " + " ".join(sys.argv[4:]))
        rng.shuffle(pages)
        with open(sys.argv[2], "wb") as f:
            written = 0
            while written < size:
                for page in pages:
                    f.write(page)
                    written += len(page)
                    if written >= size:
                        break
        return
    # A pool of distinct blocks, written in a random order until the size is reached.
    pool = [block(rng).encode("ascii") for _ in range(4000)]
    with open(sys.argv[2], "wb") as f:
        f.write(b"<HTML>\r\n<HEAD><TITLE>Travel diary</TITLE></HEAD>\r\n<BODY>\r\n")
        written = 0
        while written < size:
            b = pool[rng.randrange(len(pool))]
            f.write(b)
            written += len(b)
        f.write(b"</BODY>\r\n</HTML>\r\n")


if __name__ == "__main__":
    main()
