#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The guide as one HTML page for Windows: docs/ANLEITUNG.md converted by
python3-markdown, its pictures embedded as data: URLs, so that the page shows
them wherever it is copied and opens in any browser without a folder beside it.

    guide_html.py ANLEITUNG.md ANLEITUNG.html

A picture that is not a file beside the guide is refused (exit status 1):
the page must not depend on anything outside itself.
"""

import base64
import html
import mimetypes
import os
import re
import sys

import markdown

STYLE = """
body { font-family: "Segoe UI", Arial, sans-serif; max-width: 50em; margin: 2em auto;
       padding: 0 1em; line-height: 1.45; color: #202020; }
h1 { font-size: 1.6em; border-bottom: 2px solid #2a6db0; padding-bottom: .2em; }
h2 { font-size: 1.3em; margin-top: 1.8em; border-bottom: 1px solid #c0c0c0; }
h3 { font-size: 1.1em; margin-top: 1.4em; }
code { font-family: Consolas, "DejaVu Sans Mono", monospace; background: #f0f0f0;
       padding: 0 .2em; }
pre { background: #f0f0f0; padding: .6em; overflow-x: auto; }
pre code { padding: 0; }
img { max-width: 100%; height: auto; border: 1px solid #a0a0a0; }
table { border-collapse: collapse; margin: .8em 0; }
th, td { border: 1px solid #b0b0b0; padding: .25em .6em; text-align: left; vertical-align: top; }
th { background: #e8eef6; }
"""

IMAGE = re.compile(r'(<img\b[^>]*\bsrc=")([^"]*)(")')


def embed(match, folder):
    src = html.unescape(match.group(2))
    if re.match(r"^[a-zA-Z][a-zA-Z0-9+.-]*:", src) or os.path.isabs(src) or ".." in src.split("/"):
        raise SystemExit(f"guide_html.py: picture {src!r} is not a file beside the guide")
    path = os.path.join(folder, src)
    kind = mimetypes.guess_type(path)[0]
    if not kind or not kind.startswith("image/"):
        raise SystemExit(f"guide_html.py: {src!r} is not a picture")
    try:
        with open(path, "rb") as f:
            data = base64.b64encode(f.read()).decode("ascii")
    except OSError as e:
        raise SystemExit(f"guide_html.py: picture {src!r}: {e.strerror}")
    return f"{match.group(1)}data:{kind};base64,{data}{match.group(3)}"


def main():
    if len(sys.argv) != 3:
        raise SystemExit("usage: guide_html.py ANLEITUNG.md ANLEITUNG.html")
    source, target = sys.argv[1], sys.argv[2]
    with open(source, encoding="utf-8") as f:
        text = f.read()
    body = markdown.markdown(text, extensions=["extra", "sane_lists"], output_format="html")
    folder = os.path.dirname(os.path.abspath(source))
    body = IMAGE.sub(lambda m: embed(m, folder), body)
    heading = re.search(r"^# (.+)$", text, re.MULTILINE)
    title = html.escape(heading.group(1).strip() if heading else "ZEVA")
    page = (
        "<!DOCTYPE html>\n"
        '<html lang="de">\n<head>\n<meta charset="utf-8">\n'
        '<meta name="viewport" content="width=device-width, initial-scale=1">\n'
        f"<title>{title}</title>\n<style>{STYLE}</style>\n</head>\n<body>\n"
        f"{body}\n</body>\n</html>\n"
    )
    # Written whole or not at all: a build stopped halfway leaves no half page.
    # Only a page or a new name is replaced, never a device or a link to one.
    if os.path.lexists(target) and (os.path.islink(target) or not os.path.isfile(target)):
        raise SystemExit(f"guide_html.py: {target} is not a regular file, nothing written")
    temporary = target + ".part"
    with open(temporary, "w", encoding="utf-8") as f:
        f.write(page)
    os.replace(temporary, target)


if __name__ == "__main__":
    main()
