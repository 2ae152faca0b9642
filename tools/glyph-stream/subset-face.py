#!/usr/bin/python3
"""Cuts a font down to the characters the editor draws and users type, at build time.

usage: subset-face.py FACE OUT.ttf MANIFEST [--extra CODE:FILE ...]

Keeps Basic Latin, Latin-1, Latin Extended-A, General Punctuation, a few symbols and the "fi"
and "fl" ligature characters that FACE has, without hinting (JUCE draws outlines unhinted) but
with the legacy kerning table (the one JUCE reads). Writes the subset to OUT.ttf and a manifest for
glyph-stream: the subset face, the characters it holds, the typographic spaces it lacks (the thin
space U+2009 above all) with their widths, and for each --extra the character's glyph in another
face with the factor that brings that face's em to FACE's (a character FACE lacks, such as the
leftwards triangle-headed arrow U+2B60).
"""

import argparse
import sys

try:
    from fontTools import subset
    from fontTools.ttLib import TTFont
except ImportError:
    sys.exit("subset-face.py: fontTools is missing: install the Debian package python3-fonttools")

CHARACTERS = (
    list(range(0x20, 0x7F))  # Basic Latin
    + list(range(0xA0, 0x180))  # Latin-1 Supplement, Latin Extended-A
    + list(range(0x2000, 0x2070))  # General Punctuation (thin space, dashes, quotes, ellipsis)
    + [0x20AC, 0x2122, 0x2190, 0x2191, 0x2192, 0x2193, 0x2212, 0x221E]  # euro, trademark, arrows, minus, infinity
    + [0xFB01, 0xFB02]  # the "fi" and "fl" ligatures
)


# Spaces a face may lack, with their width in em (None: as wide as the character given).
SPACES = {
    0x2002: 1 / 2, 0x2003: 1.0, 0x2004: 1 / 3, 0x2005: 1 / 4, 0x2006: 1 / 6,
    0x2007: "0", 0x2008: ".", 0x2009: 1 / 5, 0x200A: 1 / 10, 0x202F: 1 / 5,
}


def em_scale(face):
    """The font's height as JUCE normalises outlines (ascender - descender) per em."""
    hhea = face["hhea"]
    height = hhea.ascent - hhea.descent
    if height <= 0:
        os2 = face["OS/2"]
        height = os2.sTypoAscender - os2.sTypoDescender
    return height / face["head"].unitsPerEm


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("face")
    parser.add_argument("out")
    parser.add_argument("manifest")
    parser.add_argument("--extra", action="append", default=[], help="CODE:FILE, CODE hexadecimal")
    args = parser.parse_args()

    try:
        face = TTFont(args.face)
    except Exception as error:  # fontTools raises several kinds for unreadable files
        sys.exit(f"subset-face.py: cannot read {args.face}: {error}")

    present = set(face.getBestCmap())
    wanted = [c for c in CHARACTERS if c in present]

    options = subset.Options()
    options.hinting = False
    options.legacy_kern = True
    options.layout_features = ["kern", "liga"]
    options.name_IDs = ["*"]  # keeps the copyright and licence records
    options.notdef_outline = True
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=wanted)
    subsetter.subset(face)
    face.save(args.out)

    cmap = face.getBestCmap()
    lines = [f"face {args.out}"] + [f"char {c:04X}" for c in sorted(set(cmap))]

    # A space the face lacks (many have no thin space) is made from the face's em, in the units
    # glyph-stream works in: the font's height (ascender - descender) is 1.
    height = em_scale(face) * face["head"].unitsPerEm
    for code, width in SPACES.items():
        if code in cmap:
            continue
        if isinstance(width, str):
            advance = face["hmtx"][cmap[ord(width)]][0]
        else:
            advance = width * face["head"].unitsPerEm
        lines.append(f"space {code:04X} {advance / height:.6f}")

    for extra in args.extra:
        code_text, _, file = extra.partition(":")
        code = int(code_text, 16)
        other = TTFont(file)
        if code not in other.getBestCmap():
            sys.exit(f"subset-face.py: {file} has no glyph for U+{code:04X}")
        lines.append(f"extra {code:04X} {file} {em_scale(other) / em_scale(face):.6f}")

    with open(args.manifest, "w", encoding="ascii") as manifest:
        manifest.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
