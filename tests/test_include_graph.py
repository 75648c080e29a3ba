"""Tests of scripts/include_graph.py: the program's own tree keeps its layers apart, and small
trees that break them one way each are refused with the fault named. Run by CTest."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "include_graph.py")


def check(src):
    return subprocess.run([sys.executable, SCRIPT] + ([src] if src else []), capture_output=True, text=True,
                          timeout=60)


def tree(test, files):
    """A source tree of the files given, each its includes alone, removed after the test."""
    root = tempfile.mkdtemp(prefix="bench-includes-")
    test.addCleanup(shutil.rmtree, root, True)
    for path, included in files.items():
        os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
        with open(os.path.join(root, path), "w", encoding="utf-8") as source:
            source.write("#pragma once\n" + "".join('#include "%s"\n' % name for name in included) +
                         "#include <vector>\n")
    return root


class IncludeGraph(unittest.TestCase):
    def test_the_programs_own_tree_has_no_loop_nothing_up_from_sides_and_settings_at_the_driver(self):
        result = check(None)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("no loop", result.stdout)

    def test_each_broken_layer_is_named(self):
        below = {"sides/shared/library.h": [], "tables/libraries.h": ["sides/shared/library.h"]}
        cases = [
            ("two units that include each other, one through its .cpp",
             {"tables/sides.h": ["tables/libraries.h"], "tables/libraries.cpp": ["tables/sides.h"]},
             ["include loop: tables/libraries -> tables/sides -> tables/libraries"]),
            ("a loop of three",
             {"export/a.h": ["export/b.h"], "export/b.h": [], "export/b.cpp": ["export/c.h"],
              "export/c.h": ["export/a.h"]},
             ["include loop: export/a -> export/b -> export/c -> export/a"]),
            ("a side that reaches up to the programs",
             {"programs/runner.h": ["sides/shared/library.h"], "sides/sdl2/main.cpp": ["programs/runner.h"]},
             ["sides/sdl2/main.cpp:2 includes programs/runner.h: nothing in sides/ reaches above it"]),
            ("the settings below the driver",
             {"settings/options.h": ["tables/libraries.h"], "export/results.h": ["settings/options.h"],
              "driver/session.h": ["settings/options.h", "export/results.h"]},
             ["export/results.h:2 includes settings/options.h: the settings stop at the driver and the programs"]),
        ]
        for name, files, faults in cases:
            with self.subTest(name):
                result = check(tree(self, dict(below, **files)))
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertEqual(result.stdout.splitlines(), faults)

    def test_what_keeps_the_layers_is_let_through(self):
        cases = [
            ("a header and its own .cpp", {"io/utf8.h": [], "io/utf8.cpp": ["io/utf8.h"]}),
            ("the settings in the driver and the programs",
             {"settings/options.h": [], "settings/options.cpp": ["settings/options.h"],
              "driver/driver.h": ["settings/options.h"], "programs/main.cpp": ["settings/options.h"]}),
            ("a side on the shared part", {"sides/shared/library.h": [], "sides/sdl/library.cpp": ["sides/shared/library.h"]}),
            ("a header the build generates", {"tables/libraries.cpp": ["generated/runners.h"]}),
        ]
        for name, files in cases:
            with self.subTest(name):
                result = check(tree(self, files))
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_a_bad_command_line_is_one_line_and_status_two(self):
        for arguments in (["a", "b"], ["/no/such/folder"]):
            with self.subTest(arguments):
                result = subprocess.run([sys.executable, SCRIPT] + arguments, capture_output=True, text=True,
                                        timeout=60)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, "")
                self.assertEqual(len(result.stderr.splitlines()), 1)


if __name__ == "__main__":
    unittest.main()
