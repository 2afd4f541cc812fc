#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Keeps the test times of the last run of build-asan/ in tests/test-times.txt, for the tests
that still exist: a new build tree's first run starts the longest first. The sanitizer
build's times stand for the release build's too; it is the order that counts.

usage: scripts/lib/keep-test-times.py
"""
import os
import re
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

for build, kept in (("build-asan", "tests/test-times.txt"),):
    listed = subprocess.run(["ctest", "--test-dir", os.path.join(ROOT, build), "-N"],
                            capture_output=True, text=True, check=True).stdout
    # "  Test  #12: NAME": a parameterised test's name goes on with "  # GetParam() = ...".
    names = {m.group(1) for m in re.finditer(r"^\s*Test\s+#\d+: (.+)$", listed, re.M)}
    rows = {}
    with open(os.path.join(ROOT, build, "Testing/Temporary/CTestCostData.txt")) as data:
        for line in data:
            if line.strip() == "---":
                break
            # NAME RUNS COST, where NAME may hold spaces.
            name, _, cost = line.rstrip("\n").rsplit(" ", 2)
            if name in names:
                rows[name] = f"{name} 1 {float(cost):.2f}\n"
    with open(os.path.join(ROOT, kept), "w") as out:
        out.writelines(rows[name] for name in sorted(rows))
        out.write("---\n")
    print(f"{kept}: {len(rows)} of {len(names)} tests")
