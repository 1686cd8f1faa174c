#!/usr/bin/env python3
"""A stand-in for the online service, for tests: HTTP on 127.0.0.1 at a port the system picks.

Prints the port on its first line, then serves until ended. Each --answer METHOD PATH STATUS BODY
gives a canned answer; PATH is matched with its query first, then without it. Any other request
gets 404 with {"error":"not found"}. With --record FOLDER, request N is written as FOLDER/NNNN.txt:
"METHOD PATH", the content type, an empty line, then the body's bytes exactly as they came; each
file appears whole (written beside, then renamed).

With --matches it also keeps matches as the game program's /v1/ requests expect: POST /v1/host
hands out a code and a secret (--code and --secret choose them; a body that names a known code
and its secret renews that code), GET /v1/host/CODE?secret=S says whether somebody joined and with
which addresses, POST /v1/join/CODE hands the joiner the host's addresses, and GET /v1/relay
answers --relay-grant's body (404 without one). Only loopback addresses are passed on, so a test's
two players never try anything beyond this machine. Each --script METHOD PATH STATUS BODY answers
the next request whose path (without its query) is PATH once, before anything else; the STATUS
"drop" closes the connection without an answer and "pass" lets the request be answered as usual.
--stun answers STUN Binding requests on two UDP ports of 127.0.0.1 with the sender's address, the
second server's port moved by --stun-second-offset; their ports are written to FOLDER/stun.ports
before the HTTP port is printed. Each --slow PATH SECONDS holds every answer to PATH (without its
query) that long after the request is recorded, as a slow service would.
"""
import time
import argparse
import http.server
import json
import os
import secrets
import socket
import struct
import sys
import threading
import urllib.parse

ALPHABET = "23456789ABCDEFGHJKMNPQRSTUVWXYZ"
COOKIE = 0x2112A442


def loopback_only(addresses):
    if not isinstance(addresses, list):
        return []
    return [a for a in addresses if isinstance(a, str) and (a.startswith("127.") or a.startswith("[::1]"))]


def stun_answer(request, sender, offset):
    if len(request) < 20 or request[0:2] != b"\x00\x01":
        return None
    address = struct.unpack("!I", socket.inet_aton(sender[0]))[0]
    port = (sender[1] + offset) & 0xFFFF
    value = struct.pack("!BBHI", 0, 1, port ^ 0x2112, address ^ COOKIE)
    attribute = struct.pack("!HH", 0x0020, len(value)) + value
    return struct.pack("!HHI", 0x0101, len(attribute), COOKIE) + request[8:20] + attribute


def serve_stun(sock, offset):
    while True:
        try:
            data, sender = sock.recvfrom(2048)
        except OSError:
            return
        answer = stun_answer(data, sender, offset)
        if answer:
            sock.sendto(answer, sender)


class Matches:
    """The service's matches, by code."""

    def __init__(self, options):
        self.options = options
        self.lock = threading.Lock()
        self.matches = {}

    def new_code(self):
        if self.options.code and self.options.code not in self.matches:
            return self.options.code
        while True:
            code = "".join(secrets.choice(ALPHABET) for _ in range(6))
            if code not in self.matches:
                return code

    def host(self, body):
        with self.lock:
            code, secret = body.get("code"), body.get("secret")
            match = self.matches.get(code) if isinstance(code, str) else None
            if match is None or match["secret"] != secret:
                code = self.new_code()
                secret = self.options.secret or secrets.token_urlsafe(12)
                match = {"secret": secret}
                self.matches[code] = match
            match.update(addresses=loopback_only(body.get("addresses")), joined=False, joiner=[])
            return 200, {"code": code, "secret": secret}

    def poll(self, code, secret):
        with self.lock:
            match = self.matches.get(code)
            if match is None or match["secret"] != secret:
                return 404, {"error": "no such match"}
            if match["joined"]:
                return 200, {"joined": True, "addresses": match["joiner"]}
            return 200, {"joined": False, "invite": ""}

    def join(self, code, body):
        with self.lock:
            match = self.matches.get(code)
            if match is None:
                return 404, {"error": "no such match"}
            match.update(joined=True, joiner=loopback_only(body.get("addresses")))
            return 200, {"addresses": match["addresses"]}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--answer", nargs=4, action="append", default=[],
                        metavar=("METHOD", "PATH", "STATUS", "BODY"))
    parser.add_argument("--record")
    parser.add_argument("--matches", action="store_true")
    parser.add_argument("--code")
    parser.add_argument("--secret")
    parser.add_argument("--relay-grant")
    parser.add_argument("--script", nargs=4, action="append", default=[],
                        metavar=("METHOD", "PATH", "STATUS", "BODY"))
    parser.add_argument("--stun", action="store_true")
    parser.add_argument("--stun-second-offset", type=int, default=0)
    parser.add_argument("--slow", nargs=2, action="append", default=[], metavar=("PATH", "SECONDS"))
    options = parser.parse_args()
    matches = Matches(options)
    script = [list(item) for item in options.script]
    if options.stun:
        ports = []
        for offset in (0, options.stun_second_offset):
            sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            sock.bind(("127.0.0.1", 0))
            ports.append(sock.getsockname()[1])
            threading.Thread(target=serve_stun, args=(sock, offset), daemon=True).start()
        if options.record:
            name = os.path.join(options.record, "stun")
            with open(name + ".part", "w") as f:
                f.write("%d %d\n" % tuple(ports))
            os.rename(name + ".part", name + ".ports")
    answers = {(m, p): (int(s), b.encode("utf-8")) for m, p, s, b in options.answer}
    slow = {p: float(s) for p, s in options.slow}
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
            path = self.path.split("?", 1)[0]
            if path in slow:
                time.sleep(slow[path])
            with lock:
                scripted = next((item for item in script if item[0] == self.command and item[1] == path), None)
                if scripted:
                    script.remove(scripted)
            if scripted and scripted[2] == "pass":
                scripted = None
            if scripted and scripted[2] == "drop":
                self.close_connection = True
                self.connection.shutdown(socket.SHUT_RDWR)
                return
            key = (self.command, self.path)
            if key not in answers:
                key = (self.command, path)
            if scripted:
                status, reply = int(scripted[2]), scripted[3].encode("utf-8")
            elif key not in answers and options.matches and path.startswith("/v1/"):
                status, reply = self.match_answer(path, body)
            else:
                status, reply = answers.get(key, (404, b'{"error":"not found"}'))
            self.send_response(status)
            self.send_header("content-type", "application/json")
            self.send_header("content-length", str(len(reply)))
            self.end_headers()
            self.wfile.write(reply)

        def match_answer(self, path, body):
            try:
                sent = json.loads(body.decode("utf-8")) if body else {}
            except ValueError:
                return 400, b'{"error":"not JSON"}'
            if not isinstance(sent, dict):
                sent = {}
            query = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query)
            parts = path.split("/")
            if self.command == "POST" and path == "/v1/host":
                status, reply = matches.host(sent)
            elif self.command == "GET" and len(parts) == 4 and parts[2] == "host":
                status, reply = matches.poll(parts[3], query.get("secret", [""])[0])
            elif self.command == "POST" and len(parts) == 4 and parts[2] == "join":
                status, reply = matches.join(parts[3], sent)
            elif self.command == "GET" and path == "/v1/relay" and options.relay_grant:
                return 200, options.relay_grant.encode("utf-8")
            else:
                status, reply = 404, {"error": "not found"}
            return status, json.dumps(reply, separators=(",", ":"), ensure_ascii=False).encode("utf-8")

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
