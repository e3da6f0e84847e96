#!/usr/bin/env python3
"""Fails when a text the programs show lacks a translation in one of their languages.

  tools/checks/check-translations.py [root]

The client: every IDS_ key its sources and the core's name (a string literal "IDS_..." under
client/ or core/, whose texts the client's localizer gives; tests not counted) and every key
of any of its translation files must have a finished, non-empty text in each of
client/resources/i18n/i18n_{enu,chs,cht,ja}.ts. The updater: every key its sources ask
through GetLanguageString and every ml_ key its skin markup names must be in the common.xaml of
each folder under updater/resources/lang/, and every folder must hold the keys of the others.
Prints one line per fault and exits 1 when there is any, 2 when the tree is not a project.
"""

import html
import re
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

CLIENT_LANGUAGES = ("enu", "chs", "cht", "ja")
UPDATER_FOLDERS = ("en-US", "zh-CN", "zh-TW", "ja")
SOURCE_SUFFIXES = {".cpp", ".h"}

CLIENT_KEY = re.compile(r'"(IDS_[A-Za-z0-9_]+)"')
UPDATER_CALL = re.compile(r'GetLanguageString\(\s*(?:QStringLiteral\(\s*)?"([A-Za-z0-9_]+)"')
MARKUP_KEY = re.compile(r"\b(ml_[A-Za-z0-9_]+)\b")
# The updater's message box reads its title, text and buttons from slots each caller fills
# (SetLanguageString) before it opens the box: they are no profile texts.
RUNTIME_SLOT = re.compile(r'SetLanguageString\(\s*(?:QStringLiteral\(\s*)?"(ml_[A-Za-z0-9_]+)"')


def sources(folder):
    if not folder.is_dir():
        return []
    return sorted(p for p in folder.rglob("*") if p.suffix in SOURCE_SUFFIXES and p.is_file())


def read_text(path):
    return path.read_text(encoding="utf-8", errors="replace")


def read_ts(path, faults):
    """Returns key -> text of a Qt translation file; unfinished or empty texts are faults."""
    texts = {}
    try:
        root = ET.parse(path).getroot()
    except (ET.ParseError, OSError) as error:
        faults.append(f"{path.name}: cannot be read: {error}")
        return texts
    for message in root.iter("message"):
        source = message.findtext("source") or ""
        translation = message.find("translation")
        text = "" if translation is None else (translation.text or "")
        kind = None if translation is None else translation.get("type")
        if source in texts:
            faults.append(f"{path.name}: {source} is there twice")
        if kind in ("unfinished", "vanished", "obsolete"):
            faults.append(f"{path.name}: {source} is {kind}")
        elif not text.strip():
            faults.append(f"{path.name}: {source} has an empty text")
        texts[source] = text
    return texts


XAML_STRING = re.compile(r'<sys:String\s+x:Key="([^"]+)"\s*>(.*?)</sys:String>', re.S)


def read_xaml(path, faults):
    """Returns key -> text of an updater language profile (read as the updater reads it)."""
    texts = {}
    try:
        markup = path.read_text(encoding="utf-8")
    except (OSError, UnicodeDecodeError) as error:
        faults.append(f"{path}: cannot be read: {error}")
        return texts
    for key, text in XAML_STRING.findall(markup):
        if not html.unescape(text).strip():
            faults.append(f"{path.parent.name}/{path.name}: {key} has an empty text")
        texts[key] = html.unescape(text)
    return texts


def check_client(root, faults):
    client = root / "client"
    used = {}
    for path in sources(client) + sources(root / "core"):
        for key in CLIENT_KEY.findall(read_text(path)):
            used.setdefault(key, path.relative_to(root))
    folder = client / "resources" / "i18n"
    files = {code: read_ts(folder / f"i18n_{code}.ts", faults) for code in CLIENT_LANGUAGES}
    every_key = set(used)
    for texts in files.values():
        every_key.update(texts)
    for code, texts in files.items():
        for key in sorted(every_key - set(texts)):
            where = f" (used in {used[key]})" if key in used else ""
            faults.append(f"i18n_{code}.ts: {key} is missing{where}")


def check_updater(root, faults):
    updater = root / "updater"
    if not updater.is_dir():
        return
    used = {}
    for path in sources(updater):
        for key in UPDATER_CALL.findall(read_text(path)):
            used.setdefault(key, path.relative_to(root))
    skin = updater / "resources" / "skin"
    if skin.is_dir():
        for path in sorted(skin.rglob("*.cml")):
            for key in MARKUP_KEY.findall(read_text(path)):
                used.setdefault(key, path.relative_to(root))
    for path in sources(updater):
        for key in RUNTIME_SLOT.findall(read_text(path)):
            used.pop(key, None)
    lang = updater / "resources" / "lang"
    folders = {name: read_xaml(lang / name / "common.xaml", faults) for name in UPDATER_FOLDERS}
    every_key = set(used)
    for texts in folders.values():
        every_key.update(texts)
    for name, texts in folders.items():
        for key in sorted(every_key - set(texts)):
            where = f" (used in {used[key]})" if key in used else ""
            faults.append(f"lang/{name}/common.xaml: {key} is missing{where}")


def main(argv):
    root = Path(argv[1] if len(argv) > 1 else ".").resolve()
    if not (root / "client").is_dir():
        print(f"check-translations: no client/ under {root}", file=sys.stderr)
        return 2
    faults = []
    check_client(root, faults)
    check_updater(root, faults)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
