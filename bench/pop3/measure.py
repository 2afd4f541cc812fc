"""Fills the Dovecot mailboxes and times each client; run through run.sh."""
import os
import random
import re
import statistics
import string
import subprocess
import sys
import time

from proxy import Relay

env = os.environ
bin_dir = env["NUV_BENCH_BIN"]
runs = int(env["NUV_BENCH_RUNS"])
dovecot_dir = env["NUV_TEST_DOVECOT_DIR"]
port = env["NUV_TEST_DOVECOT_PORT"]
tls_port = env["NUV_TEST_DOVECOT_TLS_PORT"]
ca = env["NUV_TEST_DOVECOT_CA"]
tls_host = env["NUV_TEST_DOVECOT_HOST"]      # offers STLS; used here with TLS from the start
plain_host = env["NUV_TEST_DOVECOT_PLAIN_HOST"]  # offers no STLS


def add_mailbox(name, messages):
    password = "".join(random.choice(string.ascii_lowercase) for _ in range(16))
    maildir = os.path.join(dovecot_dir, "mail", name)
    for sub in ("", "cur", "new", "tmp"):
        os.makedirs(os.path.join(maildir, sub), exist_ok=True)
        os.chmod(os.path.join(maildir, sub), 0o777)
    for number, message in enumerate(messages, 1):
        path = os.path.join(maildir, "new", "%08d.bench" % number)
        with open(path, "wb") as out:
            out.write(message)
    users = os.path.join(dovecot_dir, "users", name)
    with open(users, "w") as out:
        out.write("%s:%s\n" % (name, password))
    os.chmod(users, 0o644)
    return name, password


def message(size, number):
    head = ("From: Bench <bench@example.org>\r\nTo: user@example.org\r\n"
            "Subject: message %d\r\nDate: Mon, 1 Jan 2024 10:00:00 +0000\r\n"
            "Message-ID: <%d@example.org>\r\n\r\n" % (number, number)).encode()
    line = (b"x" * 76) + b"\r\n"
    body = line * max(1, (size - len(head)) // len(line))
    return head + body


mailboxes = {
    "1000 x 10 KB": add_mailbox("many", [message(10 * 1024, i) for i in range(1, 1001)]),
    "1 x 50 MB": add_mailbox("big", [message(50 * 1024 * 1024, 1)]),
}
tiny = add_mailbox("tiny", [message(1024, 1)])

POPLIB = r"""
import poplib, ssl, sys
host, port, user, password = sys.argv[1:5]
if len(sys.argv) > 5:
    pop = poplib.POP3_SSL(host, int(port), context=ssl.create_default_context(cafile=sys.argv[5]))
else:
    pop = poplib.POP3(host, int(port))
pop.capa()
pop.user(user)
pop.pass_(password)
count = pop.stat()[0]
for i in range(1, count + 1):
    pop.retr(i)
pop.quit()
"""


def commands(user, password, tls, count, fetch, via=None):
    """The command of each client for one check. fetch is "RETR" or "TOP"; via is a relay's
    port, through which the check goes instead of straight to Dovecot (curl and poplib are only
    run straight)."""
    if tls:
        host, where = tls_host, tls_port
        extra = [ca]
        scheme = "pop3s"
    else:
        host, where = plain_host, port
        extra = []
        scheme = "pop3"
    if via:
        host, where = "127.0.0.1", str(via)
    server = "%s%s:%s" % ("pop3s://" if tls else "", host, where)
    config = os.path.join(dovecot_dir, "curl-%s-%s.conf" % (user, tls))
    with open(config, "w") as out:
        out.write('user = "%s:%s"\n' % (user, password))
        if tls:
            out.write('cacert = "%s"\n' % ca)
        for i in range(1, count + 1):
            out.write('url = "%s://%s:%s/%d"\noutput = "/dev/null"\n' % (scheme, host, where, i))
    # Dovecot offers UIDL, so Nuv's client lists the ids: the minimal reader does too.
    minimal_flags = ["--uidl"] + (["--top"] if fetch == "TOP" else [])
    nuv_flags = ["--retr"] if fetch == "RETR" else []
    nuv = [os.path.join(bin_dir, "nuv_bench_pop3")] + nuv_flags + [server, user, password] + extra
    return {
        "nuv": nuv,
        "nuv-next": nuv[:1] + ["--again"] + nuv[1:],
        "curl": ["curl", "-sS", "--fail", "-K", config],
        "poplib": [sys.executable, "-c", POPLIB, host, where, user, password] + extra,
        "minimal": [os.path.join(bin_dir, "nuv_bench_pop3_minimal")] + minimal_flags +
                   [host, where, user, password] + extra,
    }


def run(command):
    start = time.perf_counter()
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit("failed: %s\n%s" % (command[0], done.stderr.decode(errors="replace")))
    return elapsed, done.stdout.decode()


def peak_kb(output):
    return int(re.search(r"peak_rss_kb=(\d+)", output).group(1))


def check_s(output):
    return float(re.search(r"\bwall_s=([0-9.]+)", output).group(1))


def again_s(output):
    return float(re.search(r"again_wall_s=([0-9.]+)", output).group(1))


def count_of(label):
    return 1000 if label.startswith("1000") else 1


def link(tls):
    return "TLS" if tls else "plain"


def target(tls):
    return (tls_host, tls_port) if tls else (plain_host, port)


def kilobytes(count):
    return "%.1f" % (count / 1024)


# Nuv's client runs inside the long-running program, so a check never starts a process: its
# time and the minimal reader's are the check as each measures it (connection, TLS set-up
# and the session). curl and poplib are programs started for each check, so their time is
# the whole process. Nuv's whole-process time is shown beside its check time, and the time of
# the check after it in the same process (nuv-next: the TLS library loaded and trust set up, as
# for every check of the running program after its first). curl and poplib fetch whole
# messages, so they are timed on the RETR rows only.
print("median of %d runs, seconds: nuv, nuv-next and minimal the check, curl and poplib the "
      "whole process; nuv-proc is nuv's whole process" % runs)
print("%-14s %-6s %-5s %8s %8s %8s %8s %8s %8s %9s %11s %12s" % (
    "mailbox", "link", "fetch", "nuv", "nuv-next", "nuv-proc", "curl", "poplib", "minimal",
    "nuv/curl", "nuv/minimal", "next/minimal"))
for label, (user, password) in mailboxes.items():
    count = count_of(label)
    for tls in (False, True):
        for fetch in ("RETR", "TOP"):
            cmds = commands(user, password, tls, count, fetch)
            clients = ["nuv", "nuv-next", "minimal"]
            if fetch == "RETR":
                clients += ["curl", "poplib"]
            for name in clients:  # warm-up: Dovecot builds its indexes on first access
                run(cmds[name])
            process = {name: [] for name in clients}
            check = {"nuv": [], "nuv-next": [], "minimal": []}
            for turn in range(runs):
                # Each round starts with another client, so none always follows the same one.
                for name in clients[turn % len(clients):] + clients[:turn % len(clients)]:
                    elapsed, output = run(cmds[name])
                    process[name].append(elapsed)
                    if name in check:
                        check[name].append(again_s(output) if name == "nuv-next"
                                           else check_s(output))
            median = {name: statistics.median(values) for name, values in process.items()}
            median.update({name + "-check": statistics.median(v) for name, v in check.items()})
            whole = fetch == "RETR"
            print("%-14s %-6s %-5s %8.3f %8.3f %8.3f %8s %8s %8.3f %9s %11.2f %12.2f" % (
                label, link(tls), fetch, median["nuv-check"], median["nuv-next-check"],
                median["nuv"], "%.3f" % median["curl"] if whole else "-",
                "%.3f" % median["poplib"] if whole else "-", median["minimal-check"],
                "%.2f" % (median["nuv-check"] / median["curl"]) if whole else "-",
                median["nuv-check"] / median["minimal-check"],
                median["nuv-next-check"] / median["minimal-check"]))

# Bytes read from the server (and sent to it) for one check, counted on the way by a relay;
# with TLS they are the bytes on the wire, records and handshake included.
print()
print("KB read from the server (sent to it) for one check")
print("%-14s %-6s %18s %18s %18s %18s" % ("mailbox", "link", "nuv RETR", "nuv TOP",
                                          "minimal RETR", "minimal TOP"))
for label, (user, password) in mailboxes.items():
    for tls in (False, True):
        relay = Relay(*target(tls))
        cells = []
        for name in ("nuv", "minimal"):
            for fetch in ("RETR", "TOP"):
                run(commands(user, password, tls, count_of(label), fetch, relay.port)[name])
                down, up = relay.take_counts()
                cells.append("%s (%s)" % (kilobytes(down), kilobytes(up)))
        relay.close()
        print("%-14s %-6s %18s %18s %18s %18s" % ((label, link(tls)) + tuple(cells)))

# Through a relay held to 1 MB/s each way: TOP runs as often as the other cases, RETR (50 s
# for the large message) once.
rate = 1024 * 1024
print()
print("through a 1 MB/s link, seconds (check time; TOP the median of %d runs, RETR one run)"
      % runs)
print("%-14s %-6s %10s %10s %12s %12s" % ("mailbox", "link", "nuv RETR", "nuv TOP",
                                          "minimal TOP", "nuv/minimal"))
for label, (user, password) in mailboxes.items():
    for tls in (False, True):
        relay = Relay(*target(tls), bytes_per_s=rate)
        top = commands(user, password, tls, count_of(label), "TOP", relay.port)
        retr = commands(user, password, tls, count_of(label), "RETR", relay.port)
        nuv_top = statistics.median(check_s(run(top["nuv"])[1]) for _ in range(runs))
        minimal_top = statistics.median(check_s(run(top["minimal"])[1]) for _ in range(runs))
        nuv_retr = check_s(run(retr["nuv"])[1])
        relay.close()
        print("%-14s %-6s %10.3f %10.3f %12.3f %12.2f" % (label, link(tls), nuv_retr, nuv_top,
                                                          minimal_top, nuv_top / minimal_top))

big = mailboxes["1 x 50 MB"]
for tls in (False, True):
    for fetch in ("RETR", "TOP"):
        tiny_peaks = [peak_kb(run(commands(*tiny, tls, 1, fetch)["nuv"])[1])
                      for _ in range(runs)]
        big_peaks = [peak_kb(run(commands(*big, tls, 1, fetch)["nuv"])[1]) for _ in range(runs)]
        small, large = statistics.median(tiny_peaks), statistics.median(big_peaks)
        print("nuv peak RSS %-5s %-4s: 1 KB message %.1f MB, 50 MB message %.1f MB, "
              "difference %.2f MB" % (link(tls), fetch, small / 1024, large / 1024,
                                      (large - small) / 1024))
