#!/usr/bin/env python3
"""Cuts the client program in two halves (client/shell/CMakeLists.txt).

split:   from the link map of the sign-in shell's trial link, an archive of every object of the
         build's static libraries on that link that the program did not take: the signed-in
         half's objects, which the main window's module links.
exports: the dynamic list of the program: each symbol the trial program defines that the module
         uses or defines as well (inline functions, their statics, vtables), so the module binds
         to the program's one copy.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

MEMBER = re.compile(r"^(\S+?\.a)\(([^)]+)\)")
LOAD = re.compile(r"^LOAD (\S+\.a)$")


def read_archive(path):
    """The members of a GNU ar archive: (name, bytes), in order."""
    with open(path, "rb") as f:
        data = f.read()
    if not data.startswith(b"!<arch>\n"):
        sys.exit(f"{path}: not a plain ar archive")
    pos, names, members = 8, b"", []
    while pos + 60 <= len(data):
        header = data[pos:pos + 60]
        name = header[:16].decode().rstrip()
        size = int(header[48:58].decode().strip())
        body = data[pos + 60:pos + 60 + size]
        pos += 60 + size + (size & 1)
        if name == "/" or name == "/SYM64/":
            continue
        if name == "//":
            names = body
            continue
        if name.startswith("/") and name[1:].isdigit():
            start = int(name[1:])
            name = names[start:names.index(b"/\n", start)].decode()
        elif name.endswith("/"):
            name = name[:-1]
        members.append((name, body))
    return members


def split(args):
    taken, archives = set(), []
    with open(args.map, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = MEMBER.match(line)
            if m:
                taken.add((os.path.normpath(m.group(1)), m.group(2)))
                continue
            m = LOAD.match(line.rstrip("\n"))
            if m:
                path = m.group(1)
                full = os.path.normpath(os.path.join(args.base, path))
                if full.startswith(os.path.normpath(args.base) + os.sep) and full not in archives:
                    archives.append(full)
    if not archives:
        sys.exit(f"{args.map}: no archive of the build on the link")
    base = os.path.normpath(args.base)
    with tempfile.TemporaryDirectory(dir=os.path.dirname(args.out)) as tmp:
        files = []
        for index, archive in enumerate(archives):
            rel = os.path.relpath(archive, base)
            seen = set()
            for name, body in read_archive(archive):
                if name in seen:
                    sys.exit(f"{archive}: two objects named {name}; the split needs one")
                seen.add(name)
                if (rel, name) in taken or (archive, name) in taken:
                    continue
                path = os.path.join(tmp, f"{index:03d}-{name}")
                with open(path, "wb") as out:
                    out.write(body)
                files.append(path)
        new = args.out + ".new"
        if os.path.exists(new):
            os.remove(new)
        subprocess.run([args.ar, "qcD", new] + files, check=True)
        subprocess.run([args.ar, "sD", new], check=True)
        os.replace(new, args.out)


def symbols(nm, path, *options):
    out = subprocess.run([nm, "--format=posix", *options, path], check=True,
                         capture_output=True, text=True).stdout
    result = {}
    for line in out.splitlines():
        parts = line.split()
        if len(parts) >= 2:
            result[parts[0]] = parts[1]
    return result


def libraries(path):
    """The shared libraries the dynamic loader finds for a program or module."""
    out = subprocess.run(["ldd", path], check=True, capture_output=True, text=True).stdout
    return [line.split("=>")[1].split("(")[0].strip() for line in out.splitlines()
            if "=>" in line and "/" in line.split("=>")[1]]


def exports(args):
    program = symbols(args.nm, args.program, "--defined-only", "--extern-only")
    module = symbols(args.nm, args.module, "--dynamic")
    used = set(module)
    listed = sorted(name for name in used if name in program)
    # Every symbol the module takes must be the program's or a loaded library's: a library of
    # the signed-in half missing from the split would otherwise show only at the first login.
    needed = {name.split("@")[0] for name, kind in module.items() if kind == "U"}
    missing = needed - set(program)
    if missing:
        paths = sorted(set(libraries(args.module)) | set(libraries(args.program)))
        out = subprocess.run([args.nm, "--format=posix", "--dynamic", "--defined-only", *paths],
                             check=True, capture_output=True, text=True).stdout
        for line in out.splitlines():
            parts = line.split()
            if len(parts) >= 2:
                missing.discard(parts[0].split("@")[0])
    if missing:
        names = subprocess.run(["c++filt"], input="\n".join(sorted(missing)), check=True,
                               capture_output=True, text=True).stdout.split("\n")
        sys.exit(f"{args.module} uses {len(missing)} symbols that neither the program nor a "
                 "library defines (a library of the signed-in half missing from "
                 "kx_signed_in_libraries in client/shell/CMakeLists.txt?), among them:\n  "
                 + "\n  ".join(names[:20]))
    text = "{\n" + "".join(f"  {name};\n" for name in listed) + "};\n"
    try:
        with open(args.out, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(args.out, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    commands = parser.add_subparsers(dest="command", required=True)
    s = commands.add_parser("split")
    s.add_argument("--map", required=True)
    s.add_argument("--base", required=True)
    s.add_argument("--ar", required=True)
    s.add_argument("--out", required=True)
    e = commands.add_parser("exports")
    e.add_argument("--program", required=True)
    e.add_argument("--module", required=True)
    e.add_argument("--nm", required=True)
    e.add_argument("--out", required=True)
    args = parser.parse_args()
    split(args) if args.command == "split" else exports(args)


if __name__ == "__main__":
    main()
