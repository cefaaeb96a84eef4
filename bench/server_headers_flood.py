#!/usr/bin/env python3
"""Memory under huge heads: N connections at once, each sending MEGABYTES of header lines (never
ending the head), each until the server refuses it. Prints how much each got through.
    server_headers_flood.py PORT N MEGABYTES"""
import socket
import sys
import threading

port, count, megabytes = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
chunk = b"".join(b"X-Filler-%d: %s\r\n" % (i, b"a" * 1000) for i in range(64))
sent = [0] * count


def flood(k):
    s = socket.create_connection(("127.0.0.1", port))
    s.settimeout(5)
    try:
        s.sendall(b"GET /health HTTP/1.1\r\nHost: x\r\n")
        while sent[k] < megabytes << 20:
            s.sendall(chunk)
            sent[k] += len(chunk)
    except OSError:
        pass
    s.close()


threads = [threading.Thread(target=flood, args=(k,)) for k in range(count)]
for t in threads:
    t.start()
for t in threads:
    t.join()
print("header flood: %d connections, %s bytes sent before each was refused (of %d MB each)"
      % (count, ",".join(str(n) for n in sent), megabytes))
