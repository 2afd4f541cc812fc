# SPDX-License-Identifier: GPL-3.0-or-later
"""Fills one large Dovecot mailbox and checks it through the window, shown and hidden, for
each build given; run through run-large.sh."""
import os
import re
import secrets
import statistics
import subprocess
import sys

env = os.environ
programs = sys.argv[1:]
runs = int(env["NUV_BENCH_RUNS"])
count = int(env["NUV_BENCH_MESSAGES"])
lap = 5000
server = "%s:%s" % (env["NUV_TEST_DOVECOT_HOST"], env["NUV_TEST_DOVECOT_PORT"])

password = secrets.token_hex(8)
maildir = subprocess.run(
    [os.path.join(env["NUV_DOVECOT_SUPPORT"], "dovecot-add-user.sh"),
     env["NUV_TEST_DOVECOT_DIR"], "large", password],
    check=True, stdout=subprocess.PIPE).stdout.decode().strip()
for number in range(1, count + 1):
    path = os.path.join(maildir, "new", "%08d.bench" % number)
    with open(path, "wb") as out:
        out.write(("From: Bench <bench@example.org>\r\nSubject: message %d\r\n"
                   "Date: Mon, 1 Jan 2024 10:00:00 +0000\r\n\r\nx\r\n" % number).encode())
    os.chmod(path, 0o644)
account = [server, "large", password, env["NUV_TEST_DOVECOT_CA"]]


def check(program, shown):
    command = [program] + (["--shown"] if shown else []) + ["--lap", str(lap)] + account
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    output = done.stdout.decode()
    if done.returncode != 0:
        sys.exit("failed: %s\n%s%s" % (" ".join(command[:3]), output,
                                       done.stderr.decode(errors="replace")))
    listed = int(re.search(r"\bmessages=(\d+)", output).group(1))
    if listed != count:
        sys.exit("the window listed %d messages, not %d" % (listed, count))
    wall = float(re.search(r"\bwall_s=([0-9.]+)", output).group(1))
    laps = [float(x) for x in re.search(r"\blap_s=([0-9.,]+)", output).group(1).split(",")]
    return wall, laps


check(programs[0], False)  # warm-up: Dovecot builds its indexes on first access
cases = [(program, shown) for program in programs for shown in (False, True)]
walls = {case: [] for case in cases}
laps = {case: [] for case in cases}
for _ in range(runs):  # alternating, so a slow moment of the machine hits every case alike
    for case in cases:
        wall, case_laps = check(*case)
        walls[case].append(wall)
        laps[case].append(case_laps)

print("%d messages through the window on Xvfb, median of %d runs" % (count, runs))
print("%-34s %9s %9s %13s" % ("", "hidden s", "shown s", "shown/hidden"))
for program in programs:
    build = os.path.dirname(os.path.dirname(os.path.dirname(program)))
    hidden = statistics.median(walls[(program, False)])
    shown = statistics.median(walls[(program, True)])
    print("%-34s %9.2f %9.2f %13.2f   (target <= 1.30)" % (build[-34:], hidden, shown,
                                                        shown / hidden))
    for shown_case in (False, True):
        case_laps = laps[(program, shown_case)]
        per_lap = [statistics.median(run[i] for run in case_laps)
                   for i in range(min(len(run) for run in case_laps))]
        print("    %-6s s per %d lines, first to last: %s" % (
            "shown" if shown_case else "hidden", lap, " ".join("%.2f" % t for t in per_lap)))
    print("    all runs, hidden: %s; shown: %s" % (
        " ".join("%.2f" % t for t in walls[(program, False)]),
        " ".join("%.2f" % t for t in walls[(program, True)])))
