#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A POP3 server on 127.0.0.1 with an empty mailbox that notes every command it is sent:
a started Nuv shows up as the USER line of its start-up check.
  pop3-server.py PORT_FILE COMMAND_LOG"""
import os
import socket
import sys

server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(8)
with open(sys.argv[1] + ".new", "w") as port:
    port.write(str(server.getsockname()[1]))
# Renamed so that a reader never sees a half-written port.
os.rename(sys.argv[1] + ".new", sys.argv[1])
while True:
    connection, _ = server.accept()
    stream = connection.makefile("rwb", buffering=0)
    stream.write(b"+OK ready\r\n")
    for line in stream:
        with open(sys.argv[2], "ab") as log:
            log.write(line.rstrip(b"\r\n") + b"\n")
        command = line.split(b" ")[0].strip().upper()
        answers = {b"CAPA": b"-ERR no capabilities", b"STAT": b"+OK 0 0", b"QUIT": b"+OK bye"}
        stream.write(answers.get(command, b"+OK") + b"\r\n")
        if command == b"QUIT":
            break
    connection.close()
