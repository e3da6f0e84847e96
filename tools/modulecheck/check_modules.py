#!/usr/bin/env python3
"""The module rule as a check: every include of a module's sources names a header of the module
itself or of a module it declares.

The modules are the core's (kx_add_core_module) and the client's libraries
(kx_add_client_library), read from the CMakeLists.txt files under core/ and client/. Their
links are PUBLIC, so a module also compiles against its dependencies' dependencies: the build
alone lets an include of a module that was never declared through, and this check does not.

A module's declared dependencies are the names after any keyword that contains DEPENDS
(DEPENDS, PRIVATE_DEPENDS, ...) up to the next keyword; PUBLIC, PRIVATE and INTERFACE inside
such a list only qualify what follows. Headers of the outside libraries of the project
(KxPlatform, KxControls, KxCore2 for the client) may be included where the module links them,
itself or through a module it declares. A core module with a library of its own (LIBRARY, kept
out of KxCore2) is the client's only where that library is linked, and no other core module may
build on it.

Usage: tools/modulecheck/check_modules.py [source root]   (exit code 1 on an undeclared include)
"""
import os
import re
import sys

MODULE_FUNCTIONS = {"kx_add_core_module": "core", "kx_add_client_library": "client"}
QUALIFIERS = {"PUBLIC", "PRIVATE", "INTERFACE"}
# Libraries of the project that are not modules: where their headers lie, by include prefix.
LIBRARIES = {"KxPlatform": "platform/", "KxControls": "controls/"}
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.MULTILINE)


def strip_comments(text):
    out = []
    for line in text.splitlines():
        quoted = False
        for i, ch in enumerate(line):
            if ch == '"':
                quoted = not quoted
            elif ch == "#" and not quoted:
                line = line[:i]
                break
        out.append(line)
    return "\n".join(out)


def calls(text, function):
    """The argument lists of every call of function in a CMake text."""
    for match in re.finditer(r"\b%s\s*\(" % re.escape(function), text):
        depth = 1
        i = match.end()
        while i < len(text) and depth:
            depth += {"(": 1, ")": -1}.get(text[i], 0)
            i += 1
        yield text[match.end() : i - 1]


def is_keyword(token):
    return re.fullmatch(r"[A-Z][A-Z0-9_]*", token) is not None


class Module:
    def __init__(self, name, kind, folder, root):
        self.name = name
        self.kind = kind
        self.folder = folder
        self.prefix = os.path.relpath(folder, os.path.join(root, kind)).replace(os.sep, "/")
        self.depends = set()
        self.libs = set()
        self.sources = []
        self.library = None


def parse_module(args, kind, folder, root):
    tokens = [t.strip('"') for t in args.split()]
    module = Module(tokens[0], kind, folder, root)
    section = None
    for token in tokens[1:]:
        if token in QUALIFIERS and section == "DEPENDS":
            continue
        if is_keyword(token):
            section = "DEPENDS" if "DEPENDS" in token else token
            continue
        if token.startswith("${") or token.startswith("$<"):
            continue
        if section == "DEPENDS":
            module.depends.add(token)
        elif section in ("LIBS", "PRIVATE_LIBS"):
            module.libs.add(token)
        elif section == "LIBRARY":
            module.library = token
        elif section == "SOURCES":
            module.sources.append(token)
    return module


def read_modules(root):
    modules = {}
    for kind in ("core", "client"):
        for folder, _, files in os.walk(os.path.join(root, kind)):
            if "CMakeLists.txt" not in files:
                continue
            with open(os.path.join(folder, "CMakeLists.txt"), encoding="utf-8") as f:
                text = strip_comments(f.read())
            for function, expected in MODULE_FUNCTIONS.items():
                if expected != kind:
                    continue
                for args in calls(text, function):
                    module = parse_module(args, kind, folder, root)
                    modules[module.name] = module
    return modules


def closure(modules, name):
    """The module and everything its declarations reach."""
    seen = set()
    todo = [name]
    while todo:
        current = todo.pop()
        if current in seen or current not in modules:
            continue
        seen.add(current)
        todo.extend(modules[current].depends)
    return seen


def check(root):
    modules = read_modules(root)
    if not modules:
        print("check_modules: no modules found under %s" % root, file=sys.stderr)
        return 2
    # Each header by the path it is included by, and by its file.
    by_include = {}
    by_file = {}
    for module in modules.values():
        for src in module.sources:
            path = os.path.normpath(os.path.join(module.folder, src))
            by_file[path] = module.name
            if src.endswith(".h"):
                include = src if module.prefix == "." else module.prefix + "/" + src
                by_include[include] = module.name

    problems = []
    for module in sorted(modules.values(), key=lambda m: m.name):
        reach = closure(modules, module.name)
        linked = set()
        for name in reach:
            linked |= modules[name].libs
        allowed = {module.name} | module.depends
        # The client sees the whole core through KxCore2.
        core_allowed = "KxCore2" in linked
        for src in module.sources:
            path = os.path.normpath(os.path.join(module.folder, src))
            if not os.path.isfile(path):
                continue  # generated at build time
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for line_no, include in includes(text):
                local = os.path.normpath(os.path.join(os.path.dirname(path), include))
                owner = by_file.get(local) if os.path.isfile(local) else None
                if owner is None:
                    owner = by_include.get(include)
                where = "%s:%d" % (os.path.relpath(path, root), line_no)
                if owner is not None:
                    if owner in allowed:
                        continue
                    own_library = modules[owner].library
                    if module.kind == "client" and modules[owner].kind == "core":
                        if own_library and own_library not in linked:
                            problems.append(
                                '%s: module %s includes "%s" of %s, which it does not link'
                                % (where, module.name, include, own_library)
                            )
                            continue
                        if own_library or core_allowed:
                            continue
                    problems.append(
                        '%s: module %s includes "%s" of module %s, which it does not declare'
                        % (where, module.name, include, owner)
                    )
                    continue
                for library, prefix in LIBRARIES.items():
                    if include.startswith(prefix) and library not in linked:
                        problems.append(
                            '%s: module %s includes "%s" of %s, which it does not link'
                            % (where, module.name, include, library)
                        )
                if module.kind == "core" and include.split("/")[0] in ("client", "controls"):
                    problems.append(
                        '%s: core module %s includes "%s"' % (where, module.name, include)
                    )
    for module in modules.values():
        for dep in sorted(module.depends):
            if dep not in modules:
                problems.append(
                    "%s: module %s declares %s, which is no module"
                    % (os.path.relpath(module.folder, root), module.name, dep)
                )
            elif module.kind == "core" and not module.library and modules[dep].library:
                problems.append(
                    "%s: module %s of KxCore2 builds on %s, which is in %s on top of KxCore2"
                    % (os.path.relpath(module.folder, root), module.name, dep, modules[dep].library)
                )
    for line in problems:
        print(line)
    print(
        "check_modules: %d modules, %s"
        % (len(modules), "%d undeclared includes" % len(problems) if problems else "every include declared")
    )
    return 1 if problems else 0


def includes(text):
    for match in INCLUDE.finditer(text):
        yield text.count("\n", 0, match.start()) + 1, match.group(1)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.normpath(os.path.join(here, "..", ".."))
    sys.exit(check(os.path.abspath(root)))
