#!/usr/bin/env python3
"""Slow clients for the load test: N connections that each send a request head one line at a
time, a line every INTERVAL seconds, and never finish it; a connection the server closes is
opened again, so that N stay open all along.
    server_slow_clients.py PORT N SECONDS [INTERVAL]"""
import socket
import sys
import time

port, count, seconds = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
interval = float(sys.argv[4]) if len(sys.argv) > 4 else 1.0


def opened():
    s = socket.create_connection(("127.0.0.1", port))
    s.setblocking(False)
    s.send(b"POST /login/1 HTTP/1.1\r\nHost: x\r\n")
    return s


socks = [opened() for _ in range(count)]
reopened = 0
end = time.time() + seconds
line = 0
while time.time() < end:
    time.sleep(interval)
    line += 1
    for i, s in enumerate(socks):
        try:
            s.send(b"X-Slow-%d: x\r\n" % line)
        except OSError:
            s.close()
            socks[i] = opened()
            reopened += 1
print("slow clients: %d open, %d reopened after the server closed them" % (len(socks), reopened))
