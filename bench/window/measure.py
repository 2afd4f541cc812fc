"""Fills the Dovecot mailboxes and runs the window and client benchmarks; run through run.sh."""
import os
import re
import secrets
import statistics
import subprocess
import sys
import time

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


def message(size, number):
    head = ("From: Bench <bench@example.org>\r\nTo: user@example.org\r\n"
            "Subject: message %d\r\nDate: Mon, 1 Jan 2024 10:00:00 +0000\r\n"
            "Message-ID: <%d@example.org>\r\n\r\n" % (number, number)).encode()
    line = (b"x" * 76) + b"\r\n"
    return head + line * max(1, (size - len(head)) // len(line))


def run(command):
    start = time.perf_counter()
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit("failed: %s\n%s" % (" ".join(command[:2]), done.stderr.decode(errors="replace")))
    return elapsed, done.stdout.decode()


def field(output, name):
    return float(re.search(r"\b%s=([0-9.]+)" % name, output).group(1))


many = add_mailbox("many", [message(10 * 1024, i) for i in range(1, 1001)])
big = add_mailbox("big", [message(50 * 1024 * 1024, 1)])
empty = add_mailbox("empty", [])

window = [os.path.join(window_bin, "nuv_bench_window")]
programs = {"window": window + many, "client": [client_bin] + many}
for command in programs.values():  # warm-up: Dovecot builds its indexes on first access
    run(command)
check, process, peak = ({name: [] for name in programs} for _ in range(3))
for _ in range(runs):  # alternating, so a slow moment of the machine hits both alike
    for name, command in programs.items():
        elapsed, output = run(command)
        process[name].append(elapsed)
        check[name].append(field(output, "wall_s"))
        peak[name].append(field(output, "peak_rss_kb"))
        if name == "window" and field(output, "messages") != 1000:
            sys.exit("the window listed %s messages, not 1000" % field(output, "messages"))

med = {key: {name: statistics.median(values) for name, values in table.items()}
       for key, table in (("check", check), ("process", process), ("peak", peak))}
print("1000 x 10 KB, port offering STLS (both upgrade), median of %d runs" % runs)
print("%-28s %10s %10s %8s" % ("", "window", "client", "ratio"))
print("%-28s %10.3f %10.3f %8.2f   (target <= 1.20)" % (
    "check, trigger to State 6 s", med["check"]["window"], med["check"]["client"],
    med["check"]["window"] / med["check"]["client"]))
print("%-28s %10.3f %10.3f %8.2f" % (
    "whole process s", med["process"]["window"], med["process"]["client"],
    med["process"]["window"] / med["process"]["client"]))
print("%-28s %10.1f %10.1f" % ("peak RSS MB", med["peak"]["window"] / 1024,
                               med["peak"]["client"] / 1024))
print("window check times s: %s" % " ".join("%.3f" % t for t in check["window"]))
print("client check times s: %s" % " ".join("%.3f" % t for t in check["client"]))

run(window + ["--ticks"] + big)  # warm-up
gaps, walls, peaks = [], [], []
for _ in range(runs):
    output = run(window + ["--ticks"] + big)[1]
    if field(output, "messages") != 1:
        sys.exit("the window listed %s messages, not 1" % field(output, "messages"))
    gaps.append(field(output, "max_tick_gap_ms"))
    walls.append(field(output, "wall_s"))
    peaks.append(field(output, "peak_rss_kb"))
print("1 x 50 MB through the window, median of %d runs: check %.3f s, peak RSS %.1f MB, "
      "longest tick gap %.1f ms (target < 50; all runs: %s)" % (
          runs, statistics.median(walls), statistics.median(peaks) / 1024,
          statistics.median(gaps), " ".join("%.1f" % g for g in gaps)))

output = run([os.path.join(window_bin, "nuv_bench_idle"), idle_seconds] + empty)[1]
print("idle window over %.1f s: %d event-loop wake-ups (%.3f/s, target <= 1/s), "
      "%d context switches of all threads, CPU %.2f ms" % (
          field(output, "period_s"), field(output, "loop_wakeups"),
          field(output, "loop_wakeups_per_s"), field(output, "thread_switches"),
          field(output, "cpu_ms")))
print("idle timer events by receiver: %s" % output.split("timers: ", 1)[1].strip())
