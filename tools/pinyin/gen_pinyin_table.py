#!/usr/bin/env python3
"""Generates core/runtime/PinYinTable.cpp, the syllable table of the pinyin engine.

Source: the Unihan database of Debian's unicode-data package (apt-get install unicode-data):
kGB0 gives each GB2312 Chinese character's zone-position code, kMandarin its common reading.

Level-1 characters (codes 1601-5589) are ordered by pinyin in GB2312, so they are stored as
ranges of consecutive codes. A character's common reading sometimes differs from the reading
GB2312 sorted it under (a second reading); the ranges follow the sorting order, chosen as the
non-decreasing syllable sequence that agrees with the most common readings and falls back on a
character's other listed readings. Level-2 characters (5601-8794) get their common reading
directly.

Usage: tools/pinyin/gen_pinyin_table.py [--unihan DIR] [--out FILE]
"""
import argparse
import bz2
import os
import sys
import unicodedata

LEVEL1_FIRST, LEVEL1_LAST = 1601, 5589
LEVEL2_FIRST, LEVEL2_LAST = 5601, 8794

# Rows the client's tests and saved search habits rely on.
KNOWN_LEVEL1 = [(1601, 1602, "A"), (1603, 1615, "AI"), (1616, 1624, "AN"), (1625, 1627, "ANG"),
                (1628, 1636, "AO"), (1637, 1654, "BA"), (5566, 5573, "ZU"), (5574, 5575, "ZUAN"),
                (5576, 5579, "ZUI"), (5580, 5581, "ZUN"), (5582, 5589, "ZUO")]
KNOWN_LEVEL2 = {5601: "CHU", 5603: "WU", 5701: "TONG", 8701: "AO", 8793: "HAN", 8794: "ZHA"}


def open_text(directory, name):
    path = os.path.join(directory, name)
    if os.path.exists(path):
        return open(path, encoding="utf-8")
    if os.path.exists(path + ".bz2"):
        return bz2.open(path + ".bz2", "rt", encoding="utf-8")
    sys.exit(f"{path}(.bz2) not found: install the unicode-data package")


def load(directory, name, fields):
    out = {f: {} for f in fields}
    with open_text(directory, name) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            cp, key, value = line.rstrip("\n").split("\t", 2)
            if key in out:
                out[key][int(cp[2:], 16)] = value
    return out


def plain(reading):
    """Uppercase ASCII without tone marks; u-umlaut becomes U."""
    s = unicodedata.normalize("NFD", reading)
    s = "".join(c for c in s if not unicodedata.combining(c))
    return s.replace("ü", "u").replace("Ü", "U").upper()


def readings(cp, mandarin, hanyu, xhc):
    """Common reading first, then the character's other listed readings."""
    out = []

    def add(r):
        r = plain(r)
        if r.isalpha() and r not in out:
            out.append(r)

    for r in mandarin.get(cp, "").split():
        add(r)
    for source in (hanyu, xhc):
        for entry in source.get(cp, "").split():
            for r in entry.split(":", 1)[-1].split(","):
                add(r)
    return out


def level1_ranges(codes, cands):
    """Non-decreasing syllable per code: cheapest by (common reading 0, other reading 10,
    unlisted 1000) plus one per change of syllable."""
    syl = sorted({s for cs in cands for s in cs})
    inf = float("inf")

    def cost(i, s):
        cs = cands[i]
        return 0 if cs and cs[0] == s else (10 if s in cs else 1000)

    prev = [cost(0, s) for s in syl]
    back = []
    for i in range(1, len(codes)):
        cur, bk = [0] * len(syl), [0] * len(syl)
        best_change, best_arg = inf, -1
        for k, s in enumerate(syl):
            if prev[k] + 1 < best_change:
                best_change, best_arg = prev[k] + 1, k
            if prev[k] <= best_change:
                value, arg = prev[k], k
            else:
                value, arg = best_change, best_arg
            cur[k], bk[k] = value + cost(i, s), arg
        back.append(bk)
        prev = cur
    k = min(range(len(syl)), key=lambda j: prev[j])
    path = [k]
    for bk in reversed(back):
        k = bk[k]
        path.append(k)
    path.reverse()

    ranges = []
    for code, k in zip(codes, path):
        if ranges and ranges[-1][2] == syl[k]:
            ranges[-1][1] = code
        else:
            ranges.append([code, code, syl[k]])
    return [tuple(r) for r in ranges]


def wrap(items, width=99):
    """Source rows of at most `width` columns, indented by four."""
    rows, row = [], "   "
    for item in items:
        if len(row) + 1 + len(item) > width:
            rows.append(row)
            row = "   "
        row += " " + item
    rows.append(row)
    return rows


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--unihan", default="/usr/share/unicode")
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--out", default=os.path.join(here, "..", "..", "core", "runtime",
                                                  "PinYinTable.cpp"))
    args = ap.parse_args()

    gb0 = load(args.unihan, "Unihan_OtherMappings.txt", ["kGB0"])["kGB0"]
    rd = load(args.unihan, "Unihan_Readings.txt", ["kMandarin", "kHanyuPinyin", "kXHC1983"])
    code_to_cp = {int(v): cp for cp, v in gb0.items()}

    def cands(code):
        return readings(code_to_cp[code], rd["kMandarin"], rd["kHanyuPinyin"], rd["kXHC1983"])

    l1 = [c for c in sorted(code_to_cp) if LEVEL1_FIRST <= c <= LEVEL1_LAST]
    ranges = level1_ranges(l1, [cands(c) for c in l1])
    for row in KNOWN_LEVEL1:
        if row not in ranges:
            sys.exit(f"level-1 row {row} not reproduced")

    level2 = [None] * (LEVEL2_LAST - LEVEL2_FIRST + 1)
    for code in range(LEVEL2_FIRST, LEVEL2_LAST + 1):
        if code in code_to_cp:
            cs = cands(code)
            level2[code - LEVEL2_FIRST] = cs[0] if cs else None
    for code, s in KNOWN_LEVEL2.items():
        if level2[code - LEVEL2_FIRST] != s:
            sys.exit(f"level-2 {code} reads {level2[code - LEVEL2_FIRST]}, expected {s}")

    syllables = sorted({s for _, _, s in ranges} | {s for s in level2 if s})
    index = {s: i for i, s in enumerate(syllables)}

    lines = [
        "// Generated by tools/pinyin/gen_pinyin_table.py from the Unihan database",
        "// (kGB0, kMandarin) of the unicode-data package. Do not edit by hand.",
        "",
        '#include "PinYinTable.h"',
        "",
        "namespace kxpinyin {",
        "",
        f"const int kSyllableCount = {len(syllables)};",
        "const char *const kSyllables[] = {",
    ]
    lines += wrap([f'"{s}",' for s in syllables])
    lines += ["};", "", f"const int kLevel1RangeCount = {len(ranges)};",
              "const Level1Range kLevel1Ranges[] = {"]
    lines += wrap([f"{{{a}, {b}, {index[s]}}}," for a, b, s in ranges])
    lines += ["};", "",
              "// Index into kSyllables per code from 5601 on; kNoSyllable where GB2312 has none.",
              f"const unsigned short kLevel2[{len(level2)}] = {{"]
    for zone_start in range(0, len(level2), 100):
        chunk = level2[zone_start:zone_start + 100]
        zone = (LEVEL2_FIRST + zone_start) // 100
        lines.append(f"    // zone {zone}")
        for i in range(0, len(chunk), 16):
            vals = ["kNoSyllable" if s is None else str(index[s]) for s in chunk[i:i + 16]]
            lines.append("    " + ", ".join(vals) + ",")
    lines += ["};", "", "} // namespace kxpinyin", ""]

    with open(args.out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    named = sum(1 for s in level2 if s)
    print(f"{args.out}: {len(syllables)} syllables, {len(ranges)} level-1 ranges, "
          f"{named} level-2 readings in {len(level2)} entries")


if __name__ == "__main__":
    main()
