# SPDX-License-Identifier: GPL-3.0-or-later
"""What the benchmark scripts share: the messages they fill their mailboxes with, and the byte
check, which reads from the test Dovecot's log what the server sent in each session, so that a
contender that fetched less than the others stops the run instead of looking faster."""
import os
import re
import time


def message(size, number):
    """A message of about size bytes. Its first body line and every 50th after it start with
    a dot, as lines of real mail do now and then: the server sends the dot doubled and every
    reader takes one away."""
    head = ("From: Bench <bench@example.org>\r\nTo: user@example.org\r\n"
            "Subject: message %d\r\nDate: Mon, 1 Jan 2024 10:00:00 +0000\r\n"
            "Message-ID: <%d@example.org>\r\n\r\n" % (number, number)).encode()
    line = (b"x" * 76) + b"\r\n"
    dotted = b"." + line[1:]
    lines = max(1, (size - len(head)) // len(line))
    return head + b"".join(dotted if i % 50 == 0 else line for i in range(lines))


class BytesDiffer(Exception):
    pass


class ServerLog:
    """The sessions the test Dovecot logged at log-out (its pop3_logout_format gives the
    messages and bytes it sent by TOP and by RETR), read as they come. check() holds every
    session of a case to the first one seen for it."""

    LOGIN = re.compile(r"pop3-login: Info: Login: user=<([^>]*)>.*\bsession=<([^>]+)>")
    END = re.compile(r"pop3\(([^)]*)\)<\d+><([^>]+)>: Info: .*"
                     r"\btop=(\d+)/(\d+), retr=(\d+)/(\d+)")

    def __init__(self, dovecot_dir):
        self.path = os.path.join(dovecot_dir, "dovecot.log")
        self.offset = os.path.getsize(self.path)
        self.open = {}      # session id -> user, logged in and not yet out
        self.ended = []     # (user, top, top bytes, retr, retr bytes) since the last take()
        self.reference = {}  # case -> (contender, sent) of the first session of the case

    def _read(self):
        with open(self.path, "rb") as log:
            log.seek(self.offset)
            text = log.read()
        complete = text.rfind(b"\n") + 1
        self.offset += complete
        for line in text[:complete].decode(errors="replace").splitlines():
            login = self.LOGIN.search(line)
            if login:
                self.open[login.group(2)] = login.group(1)
                continue
            end = self.END.search(line)
            if end:
                self.open.pop(end.group(2), None)
                self.ended.append((end.group(1),) + tuple(int(g) for g in end.group(3, 4, 5, 6)))

    def take(self, sessions, timeout=20):
        """The sessions that ended since the last call, once at least `sessions` have and
        none that logged in is still open (the server writes its log line after the client
        has gone)."""
        deadline = time.monotonic() + timeout
        while True:
            self._read()
            if len(self.ended) >= sessions and not self.open:
                taken, self.ended = self.ended, []
                return taken
            if time.monotonic() > deadline:
                raise BytesDiffer("the server logged %d of %d sessions (%d still open)" % (
                    len(self.ended), sessions, len(self.open)))
            time.sleep(0.005)

    def check(self, case, contender, user, count, sessions=1):
        """Takes the sessions of one run of contender and holds each to the case's first:
        the same user, the same messages and bytes by TOP and by RETR, and count messages
        in all."""
        for session in self.take(sessions):
            sent = session[1:]
            if session[0] != user or sent[0] + sent[2] != count:
                raise BytesDiffer("%s, %s: the server sent %s to %s, not %d messages to %s" % (
                    case, contender, describe(sent), session[0], count, user))
            first = self.reference.setdefault(case, (contender, sent))
            if first[1] != sent:
                raise BytesDiffer("%s: the server sent %s to %s, but %s to %s" % (
                    case, describe(sent), contender, describe(first[1]), first[0]))


def describe(sent):
    top, top_bytes, retr, retr_bytes = sent
    return "TOP %d messages %d bytes, RETR %d messages %d bytes" % (top, top_bytes, retr,
                                                                   retr_bytes)
