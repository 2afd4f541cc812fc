#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs clang-tidy (.clang-tidy) on the program's own sources, in parallel, and remembers
each source it found clean: the source is checked again only when its compile command, its
text, any header or layout of ours, .clang-tidy or clang-tidy itself changes.

usage: scripts/lib/clang-tidy.py BUILD_DIR   (a configured tree whose generated headers exist)
"""
import concurrent.futures
import hashlib
import json
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# The program's own code. The tests and benchmarks are left out: checked with the analyser
# they take three times as long as everything else the check stage does.
CHECKED = ("app", "demo", "mail", "notify", "platform", "settings")
TIDY = "clang-tidy-14"


def digest(*parts):
    h = hashlib.sha256()
    for part in parts:
        h.update(part if isinstance(part, bytes) else part.encode())
        h.update(b"\0")
    return h.hexdigest()


def read(path):
    with open(path, "rb") as f:
        return f.read()


def ours(path):
    rel = os.path.relpath(path, ROOT)
    return rel.split(os.sep)[0] in CHECKED


def shared_inputs():
    """Everything a change of which can change any source's findings."""
    parts = [read(os.path.join(ROOT, ".clang-tidy")),
             subprocess.run([TIDY, "--version"], capture_output=True, check=True).stdout]
    for top in CHECKED + ("resources",):
        for folder, _, files in sorted(os.walk(os.path.join(ROOT, top))):
            for name in sorted(files):
                if name.endswith((".h", ".ui", ".in")):
                    path = os.path.join(folder, name)
                    parts += [path, read(path)]
    return digest(*parts)


def check(build, entry, key, clean_dir):
    result = subprocess.run([TIDY, "-p", build, "--quiet", entry["file"]],
                            capture_output=True, text=True)
    found = result.stdout.strip()
    if result.returncode == 0 and not found:
        open(os.path.join(clean_dir, key), "w").close()
        return None
    return found or result.stderr.strip()


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = [e for e in json.load(f) if ours(e["file"])
                   and not os.path.abspath(e["file"]).startswith(build + os.sep)]
    clean_dir = os.path.join(build, "clang-tidy-clean")
    os.makedirs(clean_dir, exist_ok=True)
    shared = shared_inputs()
    todo = []
    for entry in entries:
        key = digest(shared, entry["command"], read(entry["file"]))
        if not os.path.exists(os.path.join(clean_dir, key)):
            todo.append((entry, key))
    print(f"clang-tidy: {len(entries)} sources, {len(entries) - len(todo)} unchanged since "
          f"found clean, {len(todo)} to check")
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
        for (entry, _), found in zip(todo, pool.map(lambda t: check(build, t[0], t[1], clean_dir), todo)):
            if found is not None:
                failed += 1
                print(f"--- {os.path.relpath(entry['file'], ROOT)}\n{found}")
    if failed:
        sys.exit(f"clang-tidy: findings in {failed} source(s)")
    print("clang-tidy: no findings")


if __name__ == "__main__":
    main()
