# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs the keyring stall benchmark, and a baseline build of it if given; run through run.sh."""
import os
import re
import statistics
import subprocess
import sys

env = os.environ
runs = int(env["NUV_BENCH_RUNS"])
programs = {"this build": env["NUV_BENCH_PROGRAM"]}
if env.get("NUV_BENCH_BASELINE"):
    programs["baseline"] = env["NUV_BENCH_BASELINE"]


def field(output, name):
    return float(re.search(r"\b%s=([0-9.]+)" % name, output).group(1))


gaps = {name: [] for name in programs}
seals = {name: [] for name in programs}
for _ in range(runs):  # in turns, so a slow moment of the machine hits both alike
    for name, program in programs.items():
        done = subprocess.run([program], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if done.returncode != 0:
            sys.exit("%s failed:\n%s" % (program, done.stderr.decode(errors="replace")))
        output = done.stdout.decode()
        gaps[name].append(field(output, "max_tick_gap_ms"))
        seals[name].append(field(output, "seal_s"))

print("first save with a keyring that never answers, median of %d runs" % runs)
print("%-12s %22s %10s   all runs' gaps ms" % ("", "longest loop stall ms", "save s"))
for name in programs:
    print("%-12s %22.1f %10.3f   %s" % (
        name, statistics.median(gaps[name]), statistics.median(seals[name]),
        " ".join("%.1f" % gap for gap in gaps[name])))
print("target: longest stall < 50 ms")
