#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Generates src/ui/font8x16.cpp: the 8x16 glyphs of the 256 CP437 codes.

The glyphs come from Terminus Font (Dimitar Toshkov Zhekov, SIL Open Font
License 1.1), as Debian's console-setup-linux package ships it in
/usr/share/consolefonts (apt-get install console-setup-linux). The package
splits the font into several PSF files by script, and the smaller ones draw
some characters with a look-alike glyph (the double box lines as single
lines); such a file lists the look-alike's code points after the glyph's own.
So each CP437 code takes the glyph of the first file in which its code point
is the first one listed for a glyph, which is the glyph drawn for it.

Usage: tools/make_font.py [--fonts DIR] [--style TerminusBold16] [OUT]
"""
import argparse
import glob
import gzip
import os
import struct
import sys

# The PC's symbols of 0x01..0x1F and 0x7F; the rest of CP437 is Python's codec.
LOW_SYMBOLS = [
    0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6,
    0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2,
    0x25BC,
]

# Code points the font has no glyph of its own for, and the glyph drawn instead.
SUBSTITUTES = {
    0x25BA: 0x25B6,  # black right-pointing pointer -> triangle
    0x25C4: 0x25C0,  # black left-pointing pointer -> triangle
    0x00A0: 0x0020,  # no-break space -> space
}


def cp437_code_points():
    cps = [0x20]  # 0x00 shows as a blank
    cps += LOW_SYMBOLS
    cps += [ord(bytes([b]).decode("cp437")) for b in range(0x20, 0x100)]
    cps[0x7F] = 0x2302
    return cps


def read_psf(path):
    """Returns (glyph bytes per slot, code point lists per slot) of an 8x16 PSF."""
    data = gzip.open(path).read() if path.endswith(".gz") else open(path, "rb").read()
    if data[:2] == b"\x36\x04":  # PSF1
        mode, height = data[2], data[3]
        count = 512 if mode & 1 else 256
        if height != 16 or not mode & 2:
            raise ValueError(f"{path}: not an 8x16 font with a Unicode table")
        glyphs = [data[4 + i * 16:4 + (i + 1) * 16] for i in range(count)]
        slots = [[] for _ in range(count)]
        pos, i = 4 + count * 16, 0
        while i < count and pos + 2 <= len(data):
            (u,) = struct.unpack("<H", data[pos:pos + 2])
            pos += 2
            if u == 0xFFFF:
                i += 1
            elif u == 0xFFFE:
                slots[i].append(None)  # start of a sequence: not a single code point
            else:
                slots[i].append(u)
        return glyphs, slots
    magic, _, header, flags, count, size, height, width = struct.unpack("<8I", data[:32])
    if magic != 0x864AB572 or width != 8 or height != 16 or size != 16 or not flags & 1:
        raise ValueError(f"{path}: not an 8x16 font with a Unicode table")
    glyphs = [data[header + i * 16:header + (i + 1) * 16] for i in range(count)]
    slots = [[] for _ in range(count)]
    pos, i = header + count * 16, 0
    while i < count and pos < len(data):
        b = data[pos]
        if b == 0xFF:
            i += 1
            pos += 1
        elif b == 0xFE:
            slots[i].append(None)
            pos += 1
        else:
            n = 1 if b < 0x80 else 2 if b < 0xE0 else 3 if b < 0xF0 else 4
            slots[i].append(ord(data[pos:pos + n].decode("utf-8")))
            pos += n
    return glyphs, slots


def own_glyphs(files):
    """Code point -> glyph, for the code points that head a glyph's list."""
    table = {}
    for path in files:
        glyphs, slots = read_psf(path)
        for glyph, cps in zip(glyphs, slots):
            if cps and cps[0] is not None:
                table.setdefault(cps[0], glyph)
    return table


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--fonts", default="/usr/share/consolefonts")
    ap.add_argument("--style", default="TerminusBold16")
    ap.add_argument("out", nargs="?", default=os.path.join(here, "..", "src", "ui", "font8x16.cpp"))
    args = ap.parse_args()

    # The Uni* files first (the widest Latin sets), then the others by name.
    files = sorted(glob.glob(os.path.join(args.fonts, f"*-{args.style}.psf*")),
                   key=lambda p: (not os.path.basename(p).startswith("Uni"), p))
    if not files:
        sys.exit(f"no *-{args.style}.psf fonts in {args.fonts} (apt-get install console-setup-linux)")
    table = own_glyphs(files)

    rows = []
    for code, cp in enumerate(cp437_code_points()):
        glyph = table.get(cp) or table.get(SUBSTITUTES.get(cp, -1))
        if glyph is None:
            sys.exit(f"no glyph for CP437 0x{code:02X} (U+{cp:04X})")
        hexes = ", ".join(f"0x{b:02X}" for b in glyph)
        rows.append(f"    {{{hexes}}},  // 0x{code:02X} U+{cp:04X}")

    with open(args.out, "w", encoding="utf-8") as out:
        out.write(
            "// SPDX-License-Identifier: OFL-1.1\n"
            "// Generated by tools/make_font.py: do not edit.\n"
            f"// The CP437 glyphs of Terminus Font (*-{args.style}.psf), Copyright (c) 2010\n"
            "// Dimitar Toshkov Zhekov, under the SIL Open Font License 1.1\n"
            "// (tools/FONT-LICENSE.txt), from Debian's console-setup-linux fonts.\n"
            "#include \"ui/font.h\"\n\n"
            "namespace zeva::ui {\n\n"
            "const uint8_t kFont8x16[256][16] = {\n")
        out.write("\n".join(rows))
        out.write("\n};\n\n}  // namespace zeva::ui\n")


if __name__ == "__main__":
    main()
