#!/usr/bin/env python3
"""A stand-in for the online service, for tests: HTTP on 127.0.0.1 at a port the system picks.

Prints the port on its first line, then serves until ended. Each --answer METHOD PATH STATUS BODY
gives a canned answer; PATH is matched with its query first, then without it. Any other request
gets 404 with {"error":"not found"}. With --record FOLDER, request N is written as FOLDER/NNNN.txt:
"METHOD PATH", the content type, an empty line, then the body's bytes exactly as they came; each
file appears whole (written beside, then renamed).
"""
import argparse
import http.server
import os
import sys
import threading


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--answer", nargs=4, action="append", default=[],
                        metavar=("METHOD", "PATH", "STATUS", "BODY"))
    parser.add_argument("--record")
    options = parser.parse_args()
    answers = {(m, p): (int(s), b.encode("utf-8")) for m, p, s, b in options.answer}
    lock = threading.Lock()
    count = [0]

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def record(self, body):
            if not options.record:
                return
            with lock:
                count[0] += 1
                number = count[0]
            name = os.path.join(options.record, "%04d.txt" % number)
            head = "%s %s\n%s\n\n" % (self.command, self.path, self.headers.get("content-type", ""))
            with open(name + ".part", "wb") as f:
                f.write(head.encode("utf-8") + body)
            os.rename(name + ".part", name)

        def answer(self):
            length = int(self.headers.get("content-length", "0") or "0")
            body = self.rfile.read(length) if length > 0 else b""
            self.record(body)
            key = (self.command, self.path)
            if key not in answers:
                key = (self.command, self.path.split("?", 1)[0])
            status, reply = answers.get(key, (404, b'{"error":"not found"}'))
            self.send_response(status)
            self.send_header("content-type", "application/json")
            self.send_header("content-length", str(len(reply)))
            self.end_headers()
            self.wfile.write(reply)

        do_GET = answer
        do_POST = answer

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
