# SPDX-License-Identifier: GPL-3.0-or-later
"""Fills the Dovecot mailboxes and runs the window and client benchmarks; run through run.sh."""
import os
import re
import secrets
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from mailbench import BytesDiffer, ServerLog, describe, message  # noqa: E402

env = os.environ
window_bin = env["NUV_BENCH_WINDOW_BIN"]
client_bin = env["NUV_BENCH_CLIENT"]
runs = int(env["NUV_BENCH_RUNS"])
idle_seconds = env["NUV_BENCH_IDLE_SECONDS"]
dovecot_dir = env["NUV_TEST_DOVECOT_DIR"]
server = "%s:%s" % (env["NUV_TEST_DOVECOT_HOST"], env["NUV_TEST_DOVECOT_PORT"])
ca = env["NUV_TEST_DOVECOT_CA"]


def add_mailbox(name, messages):
    password = secrets.token_hex(8)
    maildir = subprocess.run(
        [os.path.join(env["NUV_DOVECOT_SUPPORT"], "dovecot-add-user.sh"), dovecot_dir, name,
         password], check=True, stdout=subprocess.PIPE).stdout.decode().strip()
    for number, text in enumerate(messages, 1):
        path = os.path.join(maildir, "new", "%08d.bench" % number)
        with open(path, "wb") as out:
            out.write(text)
        os.chmod(path, 0o644)
    return [server, name, password, ca]


def run(command, platform=None):
    """Runs one program on the X server, or on the given Qt platform instead."""
    start = time.perf_counter()
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          env=dict(env, QT_QPA_PLATFORM=platform) if platform else None)
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit("failed: %s\n%s" % (" ".join(command[:2]), done.stderr.decode(errors="replace")))
    return elapsed, done.stdout.decode()


def field(output, name):
    return float(re.search(r"\b%s=([0-9.]+)" % name, output).group(1))


server_log = ServerLog(dovecot_dir)


def checked(case, name, command, account, count):
    """Runs one program and holds what the server sent it to what it sent the others for the
    same mailbox; the window must also list every message and the client hand each on."""
    elapsed, output = run(command)
    server_log.check(case, name, account[1], count)
    if int(field(output, "messages")) != count:
        raise BytesDiffer("%s, %s: %s of %d messages %s" % (
            case, name, field(output, "messages"), count,
            "handed on" if name == "client" else "listed"))
    return elapsed, output


mailboxes = {
    "1000 x 10 KB": (add_mailbox("many", [message(10 * 1024, i) for i in range(1, 1001)]),
                     1000),
    "10000 x 2 KB": (add_mailbox("small", [message(2 * 1024, i) for i in range(1, 10001)]),
                     10000),
}
big = add_mailbox("big", [message(50 * 1024 * 1024, 1)])
empty = add_mailbox("empty", [])

window = [os.path.join(window_bin, "nuv_bench_window")]
print("a whole check through the main window on a real X server (Xvfb), shown at its Headers "
      "page and hidden, beside the client alone, in turns; port offering STLS (all upgrade); "
      "median of %d runs" % runs)
print("check: from the window's creation (or the client's start) to the disconnected state; "
      "process: the whole process")
print("%-14s %-16s %9s %9s %9s %14s %14s %8s" % (
    "mailbox", "span", "shown", "hidden", "client", "shown/client", "hidden/client",
    "shown/hidden"))
try:
    for label, (account, count) in mailboxes.items():
        programs = {"shown": window + ["--shown"] + account, "hidden": window + account,
                    "client": [client_bin] + account}
        for name, command in programs.items():  # warm-up: Dovecot builds its indexes
            checked(label, name, command, account, count)
        check, process, peak = ({name: [] for name in programs} for _ in range(3))
        for turn in range(runs):  # in turns, so a slow moment of the machine hits all alike
            names = list(programs)
            for name in names[turn % len(names):] + names[:turn % len(names)]:
                elapsed, output = checked(label, name, programs[name], account, count)
                process[name].append(elapsed)
                check[name].append(field(output, "wall_s"))
                peak[name].append(field(output, "peak_rss_kb"))
        for span, table in (("check s", check), ("whole process s", process),
                            ("peak RSS MB", peak)):
            med = {name: statistics.median(values) for name, values in table.items()}
            if span == "peak RSS MB":
                print("%-14s %-16s %9.1f %9.1f %9.1f" % (
                    label, span, med["shown"] / 1024, med["hidden"] / 1024,
                    med["client"] / 1024))
                continue
            print("%-14s %-16s %9.3f %9.3f %9.3f %14.2f %14.2f %8.2f" % (
                label, span, med["shown"], med["hidden"], med["client"],
                med["shown"] / med["client"], med["hidden"] / med["client"],
                med["shown"] / med["hidden"]))
        for name in programs:
            print("    %-6s check times s: %s" % (name, " ".join("%.3f" % t for t in check[name])))

    # Whole, as from a server that offers no TOP: the body streams through the window's loop.
    for shown in (False, True):
        command = window + ["--ticks", "--retr"] + (["--shown"] if shown else []) + big
        checked("1 x 50 MB by RETR", "window", command, big, 1)  # warm-up
        gaps, walls, peaks = [], [], []
        for _ in range(runs):
            output = checked("1 x 50 MB by RETR", "window", command, big, 1)[1]
            gaps.append(field(output, "max_tick_gap_ms"))
            walls.append(field(output, "wall_s"))
            peaks.append(field(output, "peak_rss_kb"))
        print("1 x 50 MB fetched whole through the window %s, median of %d runs: check %.3f s, "
              "peak RSS %.1f MB, longest tick gap %.1f ms (target < 50; all runs: %s)" % (
                  "shown" if shown else "hidden", runs, statistics.median(walls),
                  statistics.median(peaks) / 1024, statistics.median(gaps),
                  " ".join("%.1f" % g for g in gaps)))
except BytesDiffer as error:
    sys.exit("byte check failed: %s" % error)
print("byte check: in every run each program was sent the same by the server, per mailbox:")
for case, (_, sent) in server_log.reference.items():
    print("    %-18s %s" % (case, describe(sent)))

# Idle under the offscreen platform, where no X server wakes the loop.
output = run([os.path.join(window_bin, "nuv_bench_idle"), idle_seconds] + empty, "offscreen")[1]
print("idle window over %.1f s (offscreen): %d event-loop wake-ups (%.3f/s, target <= 1/s), "
      "%d context switches of all threads, CPU %.2f ms" % (
          field(output, "period_s"), field(output, "loop_wakeups"),
          field(output, "loop_wakeups_per_s"), field(output, "thread_switches"),
          field(output, "cpu_ms")))
print("idle timer events by receiver: %s" % output.split("timers: ", 1)[1].strip())
