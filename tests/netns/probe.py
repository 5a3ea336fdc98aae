#!/usr/bin/env python3
"""A tiny UDP probe for the simulated home networks' self-test.

  probe.py listen READY SECONDS ADDR:PORT...
      binds each ADDR:PORT, answers every datagram with "echo", and prints
      "ADDR:PORT SRC-ADDR:SRC-PORT" for the first datagram each socket gets;
      touches READY once bound; ends when every socket has heard one, or
      after SECONDS (status 1 then).
  probe.py send SRC-PORT SECONDS ADDR:PORT...
      from one socket bound to SRC-PORT, sends to every ADDR:PORT (a few
      times, in case the first ones wait for ARP) and prints "replies N": how
      many destinations answered within SECONDS.
"""
import select
import socket
import sys
import time


def endpoint(text):
    host, port = text.rsplit(":", 1)
    return host, int(port)


def listen(ready, seconds, where):
    sockets = {}
    for text in where:
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        s.bind(endpoint(text))
        sockets[s] = text
    open(ready, "w").close()
    heard = {}
    deadline = time.monotonic() + seconds
    while len(heard) < len(sockets):
        left = deadline - time.monotonic()
        if left <= 0:
            break
        readable, _, _ = select.select(list(sockets), [], [], left)
        for s in readable:
            _, source = s.recvfrom(2048)
            s.sendto(b"echo", source)
            heard.setdefault(sockets[s], source)
    for s, text in sockets.items():
        if text in heard:
            print("%s %s:%d" % (text, heard[text][0], heard[text][1]))
    return 0 if len(heard) == len(sockets) else 1


def send(source_port, seconds, where):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("0.0.0.0", source_port))
    targets = [endpoint(text) for text in where]
    answered = set()
    deadline = time.monotonic() + seconds
    next_send = 0.0
    while len(answered) < len(targets) and time.monotonic() < deadline:
        now = time.monotonic()
        if now >= next_send:
            for target in targets:
                if target not in answered:
                    s.sendto(b"probe", target)
            next_send = now + 0.2
        readable, _, _ = select.select([s], [], [], max(0.0, min(next_send, deadline) - now))
        if readable:
            _, source = s.recvfrom(2048)
            answered.add(source)
    print("replies %d" % len(answered & set(targets)))
    return 0


def punch(source_port, seconds, where):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("0.0.0.0", source_port))
    target = endpoint(where)
    heard = 0
    deadline = time.monotonic() + seconds
    next_send = 0.0
    while time.monotonic() < deadline:
        now = time.monotonic()
        if now >= next_send:
            s.sendto(b"punch", target)
            next_send = now + 0.1
        readable, _, _ = select.select([s], [], [], max(0.0, min(next_send, deadline) - now))
        if readable:
            _, source = s.recvfrom(2048)
            if source[0] == target[0]:
                heard += 1
    print("heard %d" % heard)
    return 0


def main(argv):
    if len(argv) >= 4 and argv[0] == "listen":
        return listen(argv[1], float(argv[2]), argv[3:])
    if len(argv) >= 4 and argv[0] == "send":
        return send(int(argv[1]), float(argv[2]), argv[3:])
    if len(argv) == 4 and argv[0] == "punch":
        return punch(int(argv[1]), float(argv[2]), argv[3])
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
