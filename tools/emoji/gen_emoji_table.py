#!/usr/bin/env python3
"""Generates client/input/EmojiTable.cpp, the emoji table of the emotion picker.

The table is five classes of emoji codes, each in the order of the cells on its page: a code is
one code point in lower-case hexadecimal without leading zeros ("1f604"), the four-digit code of
a keycap's base character ("0031", "0023"), "00a9" or "00ae" (sent as U+E24E and U+E24F), or
two regional indicators joined by "_" for the ten flags. Beside it the generated file holds the
basic-plane emoji set, the code points below U+10000 that count as an emoji on their own,
sorted for a binary search.

The lists below are the client's own; the script checks the counts and that the basic-plane set
is exactly what the table implies (its single-code-point codes below U+10000 without the keycap
bases and "00a9"/"00ae", plus U+E24E and U+E24F), then writes the file.

Usage: tools/emoji/gen_emoji_table.py [--out FILE]
"""
import argparse
import os
import sys

CLASSES = [
    # Class 0: smileys and people.
    """
        1f604 1f603 1f600 1f60a 263a 1f609 1f60d 1f618 1f61a 1f617 1f619 1f61c 1f61d 1f61b 1f633
        1f601 1f614 1f60c 1f612 1f61e 1f623 1f622 1f602 1f62d 1f62a 1f625 1f630 1f605 1f613
        1f629 1f62b 1f628 1f631 1f620 1f621 1f624 1f616 1f606 1f60b 1f637 1f60e 1f634 1f635
        1f632 1f61f 1f626 1f627 1f608 1f47f 1f62e 1f62c 1f610 1f615 1f62f 1f636 1f607 1f60f
        1f611 1f472 1f473 1f46e 1f477 1f482 1f476 1f466 1f467 1f468 1f469 1f474 1f475 1f471
        1f47c 1f478 1f63a 1f638 1f63b 1f63d 1f63c 1f640 1f63f 1f639 1f63e 1f479 1f47a 1f648
        1f649 1f64a 1f480 1f47d 1f4a9 1f525 2728 1f31f 1f4ab 1f4a5 1f4a2 1f4a6 1f4a7 1f4a4 1f4a8
        1f442 1f440 1f443 1f445 1f444 1f44d 1f44e 1f44c 1f44a 270a 270c 1f44b 270b 1f450 1f446
        1f447 1f449 1f448 1f64c 1f64f 261d 1f44f 1f4aa 1f6b6 1f3c3 1f483 1f46b 1f46a 1f46c 1f46d
        1f48f 1f491 1f46f 1f646 1f645 1f481 1f64b 1f486 1f487 1f485 1f470 1f64e 1f64d 1f647
        1f3a9 1f451 1f452 1f45f 1f45e 1f461 1f460 1f462 1f455 1f454 1f45a 1f457 1f3bd 1f456
        1f458 1f459 1f4bc 1f45c 1f45d 1f45b 1f453 1f380 1f302 1f484 1f49b 1f499 1f49c 1f49a 2764
        1f494 1f497 1f493 1f495 1f496 1f49e 1f498 1f48c 1f48b 1f48d 1f48e 1f464 1f465 1f4ac
        1f463 1f4ad
    """,
    # Class 1: animals and nature.
    """
        1f436 1f43a 1f431 1f42d 1f439 1f430 1f438 1f42f 1f428 1f43b 1f437 1f43d 1f42e 1f417
        1f435 1f412 1f434 1f411 1f418 1f43c 1f427 1f426 1f424 1f425 1f423 1f414 1f40d 1f422
        1f41b 1f41d 1f41c 1f41e 1f40c 1f419 1f41a 1f420 1f41f 1f42c 1f433 1f40b 1f404 1f40f
        1f400 1f403 1f405 1f407 1f409 1f40e 1f410 1f413 1f415 1f416 1f401 1f402 1f432 1f421
        1f40a 1f42b 1f42a 1f406 1f408 1f429 1f43e 1f490 1f338 1f337 1f340 1f339 1f33b 1f33a
        1f341 1f343 1f342 1f33f 1f33e 1f344 1f335 1f334 1f332 1f333 1f330 1f331 1f33c 1f310
        1f31e 1f31d 1f31a 1f311 1f312 1f313 1f314 1f315 1f316 1f317 1f318 1f31c 1f31b 1f319
        1f30d 1f30e 1f30f 1f30b 1f30c 1f303 2b50 2600 26c5 2601 26a1 2614 2744 26c4 1f300 1f301
        1f308 1f30a
    """,
    # Class 2: objects.
    """
        1f38d 1f49d 1f38e 1f392 1f393 1f38f 1f386 1f387 1f390 1f391 1f383 1f47b 1f385 1f384
        1f381 1f38b 1f389 1f38a 1f388 1f38c 1f52e 1f3a5 1f4f7 1f4f9 1f4fc 1f4bf 1f4c0 1f4bd
        1f4be 1f4bb 1f4f1 260e 1f4de 1f4df 1f4e0 1f4e1 1f4fa 1f4fb 1f50a 1f509 1f508 1f507 1f514
        1f515 1f4e2 1f4e3 23f3 231b 23f0 231a 1f513 1f512 1f50f 1f510 1f511 1f50e 1f4a1 1f526
        1f506 1f505 1f50c 1f50b 1f50d 1f6c1 1f6c0 1f6bf 1f6bd 1f527 1f529 1f528 1f6aa 1f6ac
        1f4a3 1f52b 1f52a 1f48a 1f489 1f4b0 1f4b4 1f4b5 1f4b7 1f4b6 1f4b3 1f4b8 1f4f2 1f4e7
        1f4e5 1f4e4 2709 1f4e9 1f4e8 1f4ef 1f4eb 1f4ea 1f4ec 1f4ed 1f4ee 1f4e6 1f4dd 1f4c4 1f4c3
        1f4d1 1f4ca 1f4c8 1f4c9 1f4dc 1f4cb 1f4c5 1f4c6 1f4c7 1f4c1 1f4c2 2702 1f4cc 1f4ce 2712
        270f 1f4cf 1f4d0 1f4d5 1f4d7 1f4d8 1f4d9 1f4d3 1f4d4 1f4d2 1f4da 1f4d6 1f516 1f4db 1f52c
        1f52d 1f4f0 1f3a8 1f3ac 1f3a4 1f3a7 1f3bc 1f3b5 1f3b6 1f3b9 1f3bb 1f3ba 1f3b7 1f3b8
        1f47e 1f3ae 1f0cf 1f3b4 1f004 1f3b2 1f3af 1f3c8 1f3c0 26bd 26be 1f3be 1f3b1 1f3c9 1f3b3
        26f3 1f6b5 1f6b4 1f3c1 1f3c7 1f3c6 1f3bf 1f3c2 1f3ca 1f3c4 1f3a3 2615 1f375 1f376 1f37c
        1f37a 1f37b 1f378 1f379 1f377 1f374 1f355 1f354 1f35f 1f357 1f356 1f35d 1f35b 1f364
        1f371 1f363 1f365 1f359 1f358 1f35a 1f35c 1f372 1f362 1f361 1f373 1f35e 1f369 1f36e
        1f366 1f368 1f367 1f382 1f370 1f36a 1f36b 1f36c 1f36d 1f36f 1f34e 1f34f 1f34a 1f34b
        1f352 1f347 1f349 1f353 1f351 1f348 1f34c 1f350 1f34d 1f360 1f346 1f345 1f33d
    """,
    # Class 3: places and travel.
    """
        1f3e0 1f3e1 1f3eb 1f3e2 1f3e3 1f3e5 1f3e6 1f3ea 1f3e9 1f3e8 1f492 26ea 1f3ec 1f3e4 1f307
        1f306 1f3ef 1f3f0 26fa 1f3ed 1f5fc 1f5fe 1f5fb 1f304 1f305 1f303 1f5fd 1f309 1f3a0 1f3a1
        26f2 1f3a2 1f6a2 26f5 1f6a4 1f6a3 2693 1f680 2708 1f4ba 1f681 1f682 1f68a 1f689 1f69e
        1f686 1f684 1f685 1f688 1f687 1f69d 1f68b 1f683 1f68e 1f68c 1f68d 1f699 1f698 1f697
        1f695 1f696 1f69b 1f69a 1f6a8 1f693 1f694 1f692 1f691 1f690 1f6b2 1f6a1 1f69f 1f6a0
        1f69c 1f488 1f68f 1f3ab 1f6a6 1f6a5 26a0 1f6a7 1f530 26fd 1f3ee 1f3b0 2668 1f5ff 1f3aa
        1f3ad 1f4cd 1f6a9 1f1ef_1f1f5 1f1f0_1f1f7 1f1e9_1f1ea 1f1e8_1f1f3 1f1fa_1f1f8
        1f1eb_1f1f7 1f1ea_1f1f8 1f1ee_1f1f9 1f1f7_1f1fa 1f1ec_1f1e7
    """,
    # Class 4: symbols.
    """
        0031 0032 0033 0034 0035 0036 0037 0038 0039 0030 1f51f 1f522 0023 1f523 2b06 2b07 2b05
        27a1 1f520 1f521 1f524 2197 2196 2198 2199 2194 2195 1f504 25c0 25b6 1f53c 1f53d 21a9
        21aa 2139 23ea 23e9 23eb 23ec 2935 2934 1f197 1f500 1f501 1f502 1f195 1f199 1f192 1f193
        1f196 1f4f6 1f3a6 1f201 1f22f 1f233 1f235 1f234 1f232 1f250 1f239 1f23a 1f236 1f21a
        1f6bb 1f6b9 1f6ba 1f6bc 1f6be 1f6b0 1f6ae 1f17f 267f 1f6ad 1f237 1f238 1f202 24c2 1f6c2
        1f6c4 1f6c5 1f6c3 1f251 3299 3297 1f191 1f198 1f194 1f6ab 1f51e 1f4f5 1f6af 1f6b1 1f6b3
        1f6b7 1f6b8 26d4 2733 2747 274e 2705 2734 1f49f 1f19a 1f4f3 1f4f4 1f170 1f171 1f18e
        1f17e 1f4a0 27bf 267b 2648 2649 264a 264b 264c 264d 264e 264f 2650 2651 2652 2653 26ce
        1f52f 1f3e7 1f4b9 1f4b2 1f4b1 00a9 00ae 2122 274c 203c 2049 2757 2753 2755 2754 2b55
        1f51d 1f51a 1f519 1f51b 1f51c 1f503 1f55b 1f567 1f550 1f55c 1f551 1f55d 1f552 1f55e
        1f553 1f55f 1f554 1f560 1f555 1f556 1f557 1f558 1f559 1f55a 1f561 1f562 1f563 1f564
        1f565 1f566 2716 2795 2796 2797 2660 2665 2663 2666 1f4ae 1f4af 2714 2611 1f518 1f517
        27b0 3030 303d 1f531 25fc 25fb 25fe 25fd 25aa 25ab 1f53a 1f532 1f533 26ab 26aa 1f534
        1f535 1f53b 2b1c 2b1b 1f536 1f537 1f538 1f539
    """,
]

CLASS_SIZES = [189, 116, 230, 101, 209]

FLAGS = ["1f1ef_1f1f5", "1f1fa_1f1f8", "1f1eb_1f1f7", "1f1e9_1f1ea", "1f1ee_1f1f9",
         "1f1ec_1f1e7", "1f1ea_1f1f8", "1f1f7_1f1fa", "1f1e8_1f1f3", "1f1f0_1f1f7"]

KEYCAP_BASES = ["0030", "0031", "0032", "0033", "0034", "0035", "0036", "0037", "0038", "0039",
                "0023"]

# The basic-plane emoji set, in the client's order.
BASIC_PLANE = """
    E24E E24F 203C 2049 2122 2139 2194 2195 2196 2197 2198 2199 21A9 21AA 231A 231B 23E9
    23EA 23EB 23EC 23F0 23F3 24C2 25AA 25AB 25B6 25C0 25FB 25FC 25FD 25FE 2600 2601 260E
    2611 2614 2615 261D 263A 2648 2649 264A 264B 264C 264D 264E 264F 2650 2651 2652 2653
    2660 2663 2665 2666 2668 267B 267F 2693 26A0 26A1 26AA 26AB 26BD 26BE 26C4 26C5 26CE
    26D4 26EA 26F2 26F3 26F5 26FA 26FD 2702 2705 2708 2709 270A 270B 270C 270F 2712 2714
    2716 2728 2733 2734 2744 2747 274C 274E 2753 2754 2755 2757 2764 2795 2796 2797 27A1
    27B0 27BF 2934 2935 2B05 2B06 2B07 2B1B 2B1C 2B50 2B55 3030 303D 3297 3299
"""


def codes_of(text):
    return text.split()


def check(classes, basic):
    sizes = [len(c) for c in classes]
    if sizes != CLASS_SIZES:
        sys.exit(f"class sizes {sizes}, expected {CLASS_SIZES}")
    every = [code for c in classes for code in c]
    distinct = set(every)
    twice = sorted(code for code in distinct if every.count(code) > 1)
    if len(every) != 845 or len(distinct) != 844 or twice != ["1f303"]:
        sys.exit(f"{len(every)} entries, {len(distinct)} distinct, twice {twice}")
    flags = [code for code in every if "_" in code]
    if sorted(flags) != sorted(FLAGS):
        sys.exit(f"flags {flags}")
    for code in every:
        for part in code.split("_"):
            if part != part.lower() or int(part, 16) <= 0:
                sys.exit(f"bad code {code}")
            if len(part) < 4 or (len(part) > 4 and part.startswith("0")):
                sys.exit(f"bad code {code}")
    implied = {int(code, 16) for code in distinct
               if "_" not in code and int(code, 16) < 0x10000
               and code not in KEYCAP_BASES and code not in ("00a9", "00ae")}
    implied |= {0xE24E, 0xE24F}
    if len(basic) != 117 or len(set(basic)) != 117 or set(basic) != implied:
        sys.exit(f"basic-plane set differs from the table: {sorted(set(basic) ^ implied)}")


def c_items(items, indent="    "):
    """The items of a C array, filled into lines of at most 100 characters."""
    lines, line = [], indent
    for text in items:
        item = text + ", "
        if len(line) + len(item) > 100:
            lines.append(line.rstrip())
            line = indent
        line += item
    lines.append(line.rstrip())
    return "\n".join(lines)


def generate(classes, basic):
    out = ["// Generated by tools/emoji/gen_emoji_table.py. Do not edit by hand.", "",
           '#include "input/EmojiTable.h"', "", "namespace kxemoji {", ""]
    for i, codes in enumerate(classes):
        out.append(f"const char *const kClass{i}[] = {{")
        out.append(c_items(f'"{code}"' for code in codes))
        out.append("};")
        out.append("")
    out.append("const char *const *const kClassCodes[kClassCount] = { "
               + ", ".join(f"kClass{i}" for i in range(len(classes))) + " };")
    out.append("const int kClassSizes[kClassCount] = { "
               + ", ".join(str(len(c)) for c in classes) + " };")
    out.append("")
    out.append("const char32_t kBasicPlanePoints[kBasicPlaneCount] = {")
    out.append(c_items(f"0x{p:04X}" for p in sorted(basic)))
    out.append("};")
    out.append("")
    out.append("} // namespace kxemoji")
    return "\n".join(out) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--out", default=os.path.join(here, "..", "..", "client", "input",
                                                  "EmojiTable.cpp"))
    args = ap.parse_args()
    classes = [codes_of(text) for text in CLASSES]
    basic = [int(p, 16) for p in BASIC_PLANE.split()]
    check(classes, basic)
    with open(args.out, "w", encoding="utf-8") as f:
        f.write(generate(classes, basic))


if __name__ == "__main__":
    main()
