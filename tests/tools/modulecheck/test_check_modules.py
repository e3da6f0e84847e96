#!/usr/bin/env python3
"""The module check on small trees of its own: what it lets through and what it stops."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "..", "..", "tools", "modulecheck", "check_modules.py")


def write(root, path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        f.write(text)


class ModuleCheck(unittest.TestCase):
    def tree(self, c_depends, c_include, extra=None):
        """Modules a <- b <- c; c declares c_depends and includes c_include."""
        root = tempfile.mkdtemp()
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", root]))
        write(root, "core/a/CMakeLists.txt",
              "kx_add_core_module(a\n  LIBS KxPlatform\n  SOURCES A.h A.cpp\n)\n")
        write(root, "core/a/A.h", "#pragma once\n")
        write(root, "core/a/A.cpp", '#include "a/A.h"\n#include "platform/P.h"\n#include <QString>\n')
        write(root, "core/b/CMakeLists.txt",
              "# b builds on a\nkx_add_core_module(b DEPENDS a SOURCES B.h B.cpp)\n")
        write(root, "core/b/B.h", '#pragma once\n#include "a/A.h"\n')
        write(root, "core/b/B.cpp", '#include "b/B.h"\n#include "B.h"\n')
        write(root, "core/c/CMakeLists.txt",
              "kx_add_core_module(c\n  %s\n  SOURCES\n  C.h C.cpp\n)\n" % c_depends)
        write(root, "core/c/C.h", "#pragma once\n")
        write(root, "core/c/C.cpp", '#include "c/C.h"\n%s\n' % c_include)
        for path, text in (extra or {}).items():
            write(root, path, text)
        return root

    def run_check(self, root):
        result = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
        return result.returncode, result.stdout

    def test_declared_includes_pass(self):
        rows = [
            ("direct", "DEPENDS b", '#include "b/B.h"'),
            ("both declared", "DEPENDS a b", '#include "a/A.h"\n#include "b/B.h"'),
            ("a private link", "DEPENDS b PRIVATE a", '#include "a/A.h"'),
            ("a list of private links", "PRIVATE_DEPENDS a b", '#include "a/A.h"'),
            ("a platform header through a", "DEPENDS a", '#include "platform/P.h"'),
            ("outside headers", "DEPENDS b", "#include <json/json.h>\n#include <QObject>"),
        ]
        for name, depends, include in rows:
            with self.subTest(name):
                code, out = self.run_check(self.tree(depends, include))
                self.assertEqual(code, 0, out)
                self.assertIn("every include declared", out)

    def test_undeclared_includes_fail(self):
        rows = [
            ("a dependency's dependency", "DEPENDS b", '#include "a/A.h"', "module a"),
            ("nothing declared", "LIBS Qt5::Core", '#include "b/B.h"', "module b"),
            ("the platform unlinked", "LIBS Qt5::Core", '#include "platform/P.h"', "KxPlatform"),
            ("the widgets from the core", "DEPENDS b", '#include "controls/CKxButton.h"',
             "controls/CKxButton.h"),
        ]
        for name, depends, include, named in rows:
            with self.subTest(name):
                code, out = self.run_check(self.tree(depends, include))
                self.assertEqual(code, 1, out)
                self.assertIn("core/c/C.cpp:2", out)
                self.assertIn(named, out)

    def test_a_dependency_that_is_no_module_fails(self):
        code, out = self.run_check(self.tree("DEPENDS b nosuch", '#include "b/B.h"'))
        self.assertEqual(code, 1, out)
        self.assertIn("declares nosuch", out)

    def test_client_libraries(self):
        extra = {
            "client/x/CMakeLists.txt": "kx_add_client_library(KxX LIBS KxCore2 SOURCES X.h X.cpp)\n",
            "client/x/X.h": "#pragma once\n",
            "client/x/X.cpp": '#include "x/X.h"\n#include "a/A.h"\n',
            "client/y/CMakeLists.txt": "kx_add_client_library(KxY DEPENDS KxX SOURCES Y.cpp)\n",
            "client/y/Y.cpp": '#include "x/X.h"\n#include "b/B.h"\n',
            "client/z/CMakeLists.txt": "kx_add_client_library(KxZ SOURCES Z.cpp)\n",
            "client/z/Z.cpp": '#include "y/Y.h"\n#include "x/X.h"\n',
        }
        code, out = self.run_check(self.tree("DEPENDS b", "", extra))
        self.assertEqual(code, 1, out)
        # KxY sees the core through KxX's link; KxZ declares nothing.
        self.assertNotIn("client/y/", out)
        self.assertIn('client/z/Z.cpp:2: module KxZ includes "x/X.h" of module KxX', out)

    def test_a_core_module_with_a_library_of_its_own(self):
        voice = {
            "core/v/CMakeLists.txt":
                "kx_add_core_module(v\n  LIBRARY KxV\n  DEPENDS a\n  SOURCES V.h V.cpp\n)\n",
            "core/v/V.h": "#pragma once\n",
            "core/v/V.cpp": '#include "v/V.h"\n#include "a/A.h"\n',
        }
        rows = [
            ("linked", "KxCore2 KxV", None),
            ("only the core linked", "KxCore2", 'includes "v/V.h" of KxV, which it does not link'),
        ]
        for name, libs, problem in rows:
            with self.subTest(name):
                extra = dict(voice)
                extra["client/x/CMakeLists.txt"] = (
                    "kx_add_client_library(KxX LIBS %s SOURCES X.cpp)\n" % libs)
                extra["client/x/X.cpp"] = '#include "v/V.h"\n#include "a/A.h"\n'
                code, out = self.run_check(self.tree("DEPENDS b", "", extra))
                if problem is None:
                    self.assertEqual(code, 0, out)
                else:
                    self.assertEqual(code, 1, out)
                    self.assertIn("client/x/X.cpp:1: module KxX " + problem, out)
        with self.subTest("a module of KxCore2 building on it"):
            code, out = self.run_check(self.tree("DEPENDS v", '#include "v/V.h"', voice))
            self.assertEqual(code, 1, out)
            self.assertIn("module c of KxCore2 builds on v, which is in KxV", out)


if __name__ == "__main__":
    unittest.main()
