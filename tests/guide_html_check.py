#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The guide's HTML page of the Windows build, read back:

    guide_html_check.py ANLEITUNG.html docs/ANLEITUNG.md tools/guide_html.py

- it declares UTF-8 and is German; its headings are the guide's, umlauts
  and dashes included, in the guide's order;
- each of the guide's pictures is inside it, as a data: URL whose bytes are
  the picture file's, a PNG that decodes (signature, header, size), in the
  guide's order, with the guide's caption as its alternative text;
- it loads nothing from outside (no src or stylesheet but data: URLs);
- its tables are the guide's;
- the converter refuses a guide whose picture is missing, and writes no page,
  and a page name that is a link, which it leaves.
Exit status 0 when all holds; otherwise each fault on standard error.
"""

import base64
import html.parser
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

faults = []


def fault(text):
    faults.append(text)


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.charset = None
        self.lang = None
        self.headings = []
        self.images = []
        self.outside = []
        self.tables = 0
        self._heading = None

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "html":
            self.lang = a.get("lang")
        if tag == "meta" and "charset" in a:
            self.charset = a["charset"].lower()
        if tag in ("h1", "h2", "h3"):
            self._heading = [tag, ""]
        if tag == "img":
            self.images.append((a.get("src", ""), a.get("alt", "")))
        if tag == "table":
            self.tables += 1
        for name in ("src", "href"):
            value = a.get(name)
            if value is None or tag == "a":
                continue
            if not value.startswith("data:"):
                self.outside.append(f"<{tag} {name}={value[:60]!r}>")

    def handle_endtag(self, tag):
        if self._heading and tag == self._heading[0]:
            self.headings.append((tag, " ".join(self._heading[1].split())))
            self._heading = None

    def handle_data(self, data):
        if self._heading:
            self._heading[1] += data


def png_size(data):
    """The width and height of a whole PNG, or None: signature, header, and
    every chunk's CRC and the image data inflated."""
    if not data.startswith(b"\x89PNG\r\n\x1a\n"):
        return None
    at, size, idat = 8, None, b""
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        crc = data[at + 8 + length:at + 12 + length]
        if len(body) != length or len(crc) != 4 or zlib.crc32(kind + body) != struct.unpack(">I", crc)[0]:
            return None
        if kind == b"IHDR":
            size = struct.unpack(">II", body[:8])
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            try:
                zlib.decompress(idat)
            except zlib.error:
                return None
            return size
        at += 12 + length
    return None


def markdown_headings(text):
    headings = []
    fenced = False
    for line in text.splitlines():
        if line.startswith("```"):
            fenced = not fenced
        m = None if fenced else re.match(r"^(#{1,3}) (.+?)\s*#*\s*$", line)
        if m:
            plain = re.sub(r"[*`]", "", m.group(2))
            headings.append((f"h{len(m.group(1))}", " ".join(plain.split())))
    return headings


def main():
    page_path, guide_path, converter = sys.argv[1:4]
    with open(page_path, "rb") as f:
        raw = f.read()
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError as e:
        raise SystemExit(f"the page is not UTF-8: {e}")
    with open(guide_path, encoding="utf-8") as f:
        guide = f.read()
    page = Page()
    page.feed(text)

    if page.charset != "utf-8":
        fault(f"the page declares charset {page.charset!r}, not utf-8")
    if page.lang != "de":
        fault(f"the page's language is {page.lang!r}, not de")
    expected = markdown_headings(guide)
    if page.headings != expected:
        for want, got in zip(expected + [None] * len(page.headings), page.headings + [None] * len(expected)):
            if want != got:
                fault(f"heading {got!r}, the guide has {want!r}")
                break
    for word in ("Schülerin", "Notenmaßstab", "Rückmeldungen", "„Eingabe“"):
        if word in guide and word not in text:
            fault(f"{word!r} of the guide is not on the page")

    pictures = re.findall(r"!\[([^\]]*)\]\(([^)\s]+)\)", guide)
    if not pictures:
        fault("the guide names no pictures")
    if len(page.images) != len(pictures):
        fault(f"the page has {len(page.images)} pictures, the guide {len(pictures)}")
    folder = os.path.dirname(os.path.abspath(guide_path))
    for (src, alt), (caption, name) in zip(page.images, pictures):
        m = re.match(r"^data:image/png;base64,([A-Za-z0-9+/=]+)$", src)
        if not m:
            fault(f"{name}: the picture is not a PNG inside the page ({src[:40]!r})")
            continue
        data = base64.b64decode(m.group(1), validate=True)
        with open(os.path.join(folder, name), "rb") as f:
            if data != f.read():
                fault(f"{name}: the page's picture is not the file's")
        size = png_size(data)
        if not size or size[0] < 100 or size[1] < 100:
            fault(f"{name}: the page's picture does not decode as a PNG ({size})")
        if alt != caption:
            fault(f"{name}: alternative text {alt!r}, the guide's caption is {caption!r}")
    if page.outside:
        fault("the page loads from outside: " + ", ".join(page.outside[:5]))
    tables = len(re.findall(r"^\|[-| :]+\|\s*$", guide, re.MULTILINE))
    if page.tables != tables:
        fault(f"the page has {page.tables} tables, the guide {tables}")

    # A guide whose picture is missing: refused, no page written.
    with tempfile.TemporaryDirectory() as d:
        broken = os.path.join(d, "ANLEITUNG.md")
        out = os.path.join(d, "ANLEITUNG.html")
        with open(broken, "w", encoding="utf-8") as f:
            f.write("# Anleitung\n\n![Das Titelbild](title.png)\n")
        run = subprocess.run([sys.executable, converter, broken, out], capture_output=True, text=True)
        if run.returncode == 0 or os.path.exists(out) or "title.png" not in run.stderr:
            fault(f"a missing picture: status {run.returncode}, page written {os.path.exists(out)}, "
                  f"said {run.stderr.strip()!r}")
        # A page name that is a link elsewhere: refused, the link and its file kept.
        other = os.path.join(d, "other.txt")
        with open(other, "w") as f:
            f.write("kept\n")
        os.symlink(other, out)
        run = subprocess.run([sys.executable, converter, guide_path, out], capture_output=True, text=True)
        with open(other) as f:
            kept = f.read() == "kept\n"
        if run.returncode == 0 or not os.path.islink(out) or not kept:
            fault(f"a page name that is a link: status {run.returncode}, link kept {os.path.islink(out)}, "
                  f"its file kept {kept}")

    for f in faults:
        print(f, file=sys.stderr)
    print(f"{len(page.headings)} headings, {len(page.images)} pictures, {page.tables} tables, {len(raw)} bytes")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
