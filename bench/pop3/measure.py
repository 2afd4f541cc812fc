# SPDX-License-Identifier: GPL-3.0-or-later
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

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from mailbench import BytesDiffer, ServerLog, describe, message  # noqa: E402

env = os.environ
bin_dir = env["NUV_BENCH_BIN"]
runs = int(env["NUV_BENCH_RUNS"])
dovecot_dir = env["NUV_TEST_DOVECOT_DIR"]
short = env.get("NUV_BENCH_SHORT", "")  # curl or poplib: that one fetches a message fewer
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
    for number, text in enumerate(messages, 1):
        path = os.path.join(maildir, "new", "%08d.bench" % number)
        with open(path, "wb") as out:
            out.write(text)
    users = os.path.join(dovecot_dir, "users", name)
    with open(users, "w") as out:
        out.write("%s:%s\n" % (name, password))
    os.chmod(users, 0o644)
    return name, password


# run.sh --latency: only the checks through a relay that delays the link, below; --all: those
# after the others.
latency_only = "--latency" in sys.argv[1:]
with_latency = latency_only or "--all" in sys.argv[1:]
if latency_only:
    mailboxes = {}
else:
    mailboxes = {
        "1000 x 10 KB": add_mailbox("many", [message(10 * 1024, i) for i in range(1, 1001)]),
        "1 x 50 MB": add_mailbox("big", [message(50 * 1024 * 1024, 1)]),
    }
    tiny = add_mailbox("tiny", [message(1024, 1)])
server_log = ServerLog(dovecot_dir)

# poplib timed as the others time their check: from before the connection to the answer to
# QUIT. argv: host port user password fetch fewer [CA.pem]
POPLIB = r"""
import poplib, ssl, sys, time
host, port, user, password, fetch, fewer = sys.argv[1:7]
start = time.perf_counter()
if len(sys.argv) > 7:
    pop = poplib.POP3_SSL(host, int(port), context=ssl.create_default_context(cafile=sys.argv[7]))
else:
    pop = poplib.POP3(host, int(port))
pop.capa()
pop.user(user)
pop.pass_(password)
count = pop.stat()[0] - int(fewer)
pop.uidl()
for i in range(1, count + 1):
    if fetch == "TOP":
        pop.top(i, 0)
    else:
        pop.retr(i)
pop.quit()
print("messages=%d wall_s=%.4f" % (count, time.perf_counter() - start))
"""


def curl_config(user, password, tls, count, fetch, host, where):
    """One transfer a message, in one connection: RETR through the message's URL, TOP as a
    custom command on the mailbox's."""
    config = os.path.join(dovecot_dir, "curl-%s-%s-%s.conf" % (user, tls, fetch))
    scheme = "pop3s" if tls else "pop3"
    with open(config, "w") as out:
        for i in range(1, count + 1 - (short == "curl")):
            if i > 1:
                out.write("next\n")
            out.write('user = "%s:%s"\n' % (user, password))
            if tls:
                out.write('cacert = "%s"\n' % ca)
            if fetch == "TOP":
                out.write('url = "%s://%s:%s/"\nrequest = "TOP %d 0"\n' % (scheme, host, where,
                                                                            i))
            else:
                out.write('url = "%s://%s:%s/%d"\n' % (scheme, host, where, i))
            out.write('output = "/dev/null"\n')
    return config


def commands(user, password, tls, count, fetch, via=None):
    """The command of each client for one check. fetch is "RETR" or "TOP"; via is a relay's
    port, through which the check goes instead of straight to Dovecot."""
    if tls:
        host, where = tls_host, tls_port
        extra = [ca]
    else:
        host, where = plain_host, port
        extra = []
    if via:
        host, where = "127.0.0.1", str(via)
    server = "%s%s:%s" % ("pop3s://" if tls else "", host, where)
    # Dovecot offers UIDL, so Nuv's client lists the ids: the minimal reader and poplib too.
    minimal_flags = ["--uidl"] + (["--top"] if fetch == "TOP" else [])
    nuv_flags = ["--retr"] if fetch == "RETR" else []
    nuv = [os.path.join(bin_dir, "nuv_bench_pop3")] + nuv_flags + [server, user, password] + extra
    return {
        "nuv": nuv,
        "nuv-next": nuv[:1] + ["--again"] + nuv[1:],
        "curl": ["curl", "-sS", "--fail", "-K",
                 curl_config(user, password, tls, count, fetch, host, where)],
        "poplib": [sys.executable, "-c", POPLIB, host, where, user, password, fetch,
                   str(int(short == "poplib"))] + extra,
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


def checked(case, name, command, user, count):
    """Runs one contender and holds what the server sent it to what it sent the others in
    the same case; Nuv's client must also have handed on every message."""
    elapsed, output = run(command)
    if name == "nuv-next" and "--retr" not in command:
        # The next check in the same process has every header already: it sends no TOP.
        first, repeat = server_log.take(2)
        if repeat[1:] != (0, 0, 0, 0):
            raise BytesDiffer("%s, %s: the repeat check was sent %s" % (
                case, name, describe(repeat[1:])))
        server_log.ended.insert(0, first)
        server_log.check(case, name, user, count)
    else:
        server_log.check(case, name, user, count, sessions=2 if name == "nuv-next" else 1)
    if name.startswith("nuv") and int(field(output, "messages")) != count:
        raise BytesDiffer("%s, %s: the client handed on %s of %d messages" % (
            case, name, field(output, "messages"), count))
    return elapsed, output


def field(output, name):
    return float(re.search(r"\b%s=([0-9.]+)" % name, output).group(1))


def count_of(label):
    return 1000 if label.startswith("1000") else 1


def link(tls):
    return "TLS" if tls else "plain"


def target(tls):
    return (tls_host, tls_port) if tls else (plain_host, port)


def kilobytes(count):
    return "%.1f" % (count / 1024)


def seconds(value):
    return "%.3f" % value


def ratio(top, bottom):
    return "%.2f" % (top / bottom)


def side_by_side():
    """Every contender on every case, in turns: the whole process of each (what a user who
    starts it waits for), and the check of those that time it themselves (nuv, nuv-next,
    poplib, minimal: from before the connection to the answer to QUIT; nuv-next is the check
    after the first in the same process, the TLS library loaded and trust set up, as for every
    check of the running program after its first). curl is timed over its whole process only."""
    print("median of %d runs, seconds. process: the whole process; check: from before the "
          "connection to the answer to QUIT, as each contender times it" % runs)
    print("%-25s |%-31s |%-31s |%-22s |%s" % (
        "", " process", " check", " process: nuv /", " check: nuv /    next /"))
    print("%-13s %-5s %-5s |%7s %7s %7s %7s |%7s %7s %7s %7s |%7s %6s %7s |%7s %7s %7s" % (
        "mailbox", "link", "fetch", "nuv", "curl", "poplib", "minimal", "nuv", "next",
        "poplib", "minimal", "curl", "poplib", "minimal", "poplib", "minimal", "minimal"))
    clients = ["nuv", "nuv-next", "minimal", "curl", "poplib"]
    timed = ["nuv", "nuv-next", "poplib", "minimal"]
    for label, (user, password) in mailboxes.items():
        count = count_of(label)
        for tls in (False, True):
            for fetch in ("RETR", "TOP"):
                case = "%s by %s" % (label, fetch)
                cmds = commands(user, password, tls, count, fetch)
                for name in clients:  # warm-up: Dovecot builds its indexes on first access
                    checked(case, name, cmds[name], user, count)
                process = {name: [] for name in clients}
                check = {name: [] for name in timed}
                for turn in range(runs):
                    # Each round starts with another client, so none always follows the same.
                    for name in clients[turn % len(clients):] + clients[:turn % len(clients)]:
                        elapsed, output = checked(case, name, cmds[name], user, count)
                        process[name].append(elapsed)
                        if name in check:
                            check[name].append(field(output, "again_wall_s" if name == "nuv-next"
                                                     else "wall_s"))
                proc = {name: statistics.median(values) for name, values in process.items()}
                chk = {name: statistics.median(values) for name, values in check.items()}
                print("%-13s %-5s %-5s |%7s %7s %7s %7s |%7s %7s %7s %7s |%7s %6s %7s |%7s %7s %7s"
                      % (label, link(tls), fetch, seconds(proc["nuv"]), seconds(proc["curl"]),
                         seconds(proc["poplib"]), seconds(proc["minimal"]), seconds(chk["nuv"]),
                         seconds(chk["nuv-next"]), seconds(chk["poplib"]),
                         seconds(chk["minimal"]), ratio(proc["nuv"], proc["curl"]),
                         ratio(proc["nuv"], proc["poplib"]), ratio(proc["nuv"], proc["minimal"]),
                         ratio(chk["nuv"], chk["poplib"]), ratio(chk["nuv"], chk["minimal"]),
                         ratio(chk["nuv-next"], chk["minimal"])))


def bytes_on_the_wire():
    """Bytes read from the server (and sent to it) for one check, counted on the way by a
    relay; with TLS they are the bytes on the wire, records and handshake included, and the
    records the server sent are counted too."""
    print()
    print("KB read from the server (sent to it) for one check")
    print("%-14s %-6s %18s %18s %18s %18s" % ("mailbox", "link", "nuv RETR", "nuv TOP",
                                              "minimal RETR", "minimal TOP"))
    records = []
    for label, (user, password) in mailboxes.items():
        for tls in (False, True):
            relay = Relay(*target(tls))
            cells = []
            for name in ("nuv", "minimal"):
                for fetch in ("RETR", "TOP"):
                    checked("%s by %s" % (label, fetch), name,
                            commands(user, password, tls, count_of(label), fetch,
                                     relay.port)[name], user, count_of(label))
                    down, up, sent = relay.take_counts()
                    cells.append("%s (%s)" % (kilobytes(down), kilobytes(up)))
                    if tls and name == "nuv" and fetch == "RETR":
                        records.append((label, sent, down))
            relay.close()
            print("%-14s %-6s %18s %18s %18s %18s" % ((label, link(tls)) + tuple(cells)))
    for label, sent, down in records:
        print("%s by RETR over TLS: the server sent %d records, %.0f bytes each on average" % (
            label, sent, down / sent))


def slow_link():
    """Through a relay held to 1 MB/s each way: TOP runs as often as the other cases, RETR
    (50 s for the large message) once."""
    rate = 1024 * 1024
    print()
    print("through a 1 MB/s link, seconds (check time; TOP the median of %d runs, RETR one run)"
          % runs)
    print("%-14s %-6s %10s %10s %12s %12s" % ("mailbox", "link", "nuv RETR", "nuv TOP",
                                              "minimal TOP", "nuv/minimal"))
    for label, (user, password) in mailboxes.items():
        count = count_of(label)
        for tls in (False, True):
            relay = Relay(*target(tls), bytes_per_s=rate)
            top = commands(user, password, tls, count, "TOP", relay.port)
            retr = commands(user, password, tls, count, "RETR", relay.port)
            case = "%s by TOP" % label
            nuv_top = statistics.median(
                field(checked(case, "nuv", top["nuv"], user, count)[1], "wall_s")
                for _ in range(runs))
            minimal_top = statistics.median(
                field(checked(case, "minimal", top["minimal"], user, count)[1], "wall_s")
                for _ in range(runs))
            nuv_retr = field(checked("%s by RETR" % label, "nuv", retr["nuv"], user, count)[1],
                             "wall_s")
            relay.close()
            print("%-14s %-6s %10.3f %10.3f %12.3f %12.2f" % (
                label, link(tls), nuv_retr, nuv_top, minimal_top, nuv_top / minimal_top))


def peak_memory():
    big = mailboxes["1 x 50 MB"]
    for tls in (False, True):
        for fetch in ("RETR", "TOP"):
            tiny_peaks = [field(checked("1 x 1 KB by " + fetch, "nuv",
                                        commands(*tiny, tls, 1, fetch)["nuv"], tiny[0], 1)[1],
                                "peak_rss_kb") for _ in range(runs)]
            big_peaks = [field(checked("1 x 50 MB by " + fetch, "nuv",
                                       commands(*big, tls, 1, fetch)["nuv"], big[0], 1)[1],
                               "peak_rss_kb") for _ in range(runs)]
            small, large = statistics.median(tiny_peaks), statistics.median(big_peaks)
            print("nuv peak RSS %-5s %-4s: 1 KB message %.1f MB, 50 MB message %.1f MB, "
                  "difference %.2f MB" % (link(tls), fetch, small / 1024, large / 1024,
                                          (large - small) / 1024))


def latency():
    """A first check and a repeat check of 1,000 and 10,000 messages of 2 KB by TOP, straight
    to Dovecot and through a relay that delays every byte by half a round trip each way, for
    every contender over its whole process, in turns, and for those that time it themselves
    (Nuv, the pipelined and the serial minimal reader) over the check too, from the same runs:
    from before the connection to the answer to QUIT, as in side_by_side(). The repeat check
    is Nuv's next check in the same process. Serial contenders pay a round trip a message: a
    case whose estimate (messages x round trip) passes NUV_BENCH_SERIAL_CAP_S (default 160) is
    left out for them, and one over 30 s runs once."""
    cap = float(env.get("NUV_BENCH_SERIAL_CAP_S", "160"))
    latency_runs = int(env.get("NUV_BENCH_LATENCY_RUNS", "3"))
    counts = [int(n) for n in env.get("NUV_BENCH_LATENCY_COUNTS", "1000,10000").split(",")]
    rtts = [int(ms) for ms in env.get("NUV_BENCH_LATENCY_RTTS_MS", "0,10,50,150").split(",")]
    boxes = {n: add_mailbox("latency%d" % n, [message(2048, i) for i in range(1, n + 1)])
             for n in counts}
    serial = ["minimal", "curl", "poplib"]
    names = ["nuv", "pipelined"] + serial
    timed = ["nuv", "pipelined", "minimal"]
    print()
    print("round trips: a first check of N messages of 2 KB by TOP, plain link; median of %d runs "
          "(serial contenders once where over 30 s), seconds and, in brackets, round trips' "
          "time. process: each contender over its whole process; check: from before the "
          "connection to the answer to QUIT, as each contender times it, from the same runs; "
          "repeat: Nuv's next check in the same process, of the check alone" % latency_runs)
    print("%-6s %6s |%-84s |%-16s |%-15s |%-50s |%s" % (
        "", "", " process", "", " process: nuv /", " check", " check: nuv /"))
    print("%-6s %6s |%16s %16s %16s %16s %16s |%16s |%7s %7s |%16s %16s %16s |%7s %7s" % (
        "rtt", "N", "nuv", "pipelined", "serial minimal", "curl", "poplib", "nuv repeat",
        "pip", "ser", "nuv", "pipelined", "serial minimal", "pip", "ser"))
    for count in counts:
        user, password = boxes[count]
        for rtt in rtts:
            relay = Relay(plain_host, port, delay_s=rtt / 2000.0) if rtt else None
            cmds = commands(user, password, False, count, "TOP", relay.port if relay else None)
            cmds["pipelined"] = cmds["minimal"][:1] + ["--pipeline"] + cmds["minimal"][1:]
            case = "%d x 2 KB by TOP" % count
            estimate = count * rtt / 1000.0
            runnable = [name for name in names if name not in serial or estimate <= cap]
            for name in runnable:  # warm-up, and Dovecot's indexes
                if name not in serial or estimate <= 30:
                    checked(case, name, cmds[name], user, count)
            # In turns, each round starting with another contender, as in side_by_side().
            wanted = {name: 1 if name in serial and estimate > 30 else latency_runs
                      for name in runnable}
            process = {name: [] for name in runnable}
            check = {name: [] for name in timed if name in runnable}
            for turn in range(latency_runs):
                shift = turn % len(runnable)
                for name in runnable[shift:] + runnable[:shift]:
                    if len(process[name]) < wanted[name]:
                        elapsed, output = checked(case, name, cmds[name], user, count)
                        process[name].append(elapsed)
                        if name in check:
                            check[name].append(field(output, "wall_s"))
            proc = {name: statistics.median(values) for name, values in process.items()}
            chk = {name: statistics.median(values) for name, values in check.items()}
            repeat = statistics.median(
                field(checked(case, "nuv-next", cmds["nuv-next"], user, count)[1],
                      "again_wall_s") for _ in range(latency_runs))
            if relay:
                relay.close()

            def cell(seconds_taken):
                if seconds_taken is None:
                    return "%16s" % ("- (~%.0f s)" % estimate)
                if not rtt:
                    return "%16s" % ("%.3f" % seconds_taken)
                return "%16s" % ("%.3f (%.1f)" % (seconds_taken, seconds_taken * 1000 / rtt))

            def ratios(spans):
                return "%7s %7s" % (ratio(spans["nuv"], spans["pipelined"]),
                                    ratio(spans["nuv"], spans["minimal"])
                                    if "minimal" in spans else "-")

            print("%-6s %6d |%s %s %s %s %s |%s |%s |%s %s %s |%s" % (
                "%d ms" % rtt if rtt else "direct", count, cell(proc["nuv"]),
                cell(proc["pipelined"]), cell(proc.get("minimal")), cell(proc.get("curl")),
                cell(proc.get("poplib")), cell(repeat), ratios(proc), cell(chk["nuv"]),
                cell(chk["pipelined"]), cell(chk.get("minimal")), ratios(chk)))
            sys.stdout.flush()


try:
    if not latency_only:
        side_by_side()
        bytes_on_the_wire()
        slow_link()
        peak_memory()
    if with_latency:
        latency()
except BytesDiffer as error:
    sys.exit("byte check failed: %s" % error)
print()
print("byte check: in every run each contender was sent the same by the server, per case:")
for case, (_, sent) in server_log.reference.items():
    print("    %-18s %s" % (case, describe(sent)))
