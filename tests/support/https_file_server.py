#!/usr/bin/env python3
"""Serves the files of a folder over HTTPS on 127.0.0.1, at a port the system picks, for tests.

https_file_server.py --folder F --cert C --key K [--rate BYTES_PER_SECOND] [--redirect PATH LOCATION]
Prints the port on its first line, then serves until ended. A missing file gets 404; --redirect
answers PATH with 302 and that Location; --rate sends every body in pieces at about that rate.
"""
import argparse
import http.server
import os
import ssl
import sys
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--folder", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--rate", type=int, default=0)
    parser.add_argument("--redirect", nargs=2, action="append", default=[], metavar=("PATH", "LOCATION"))
    options = parser.parse_args()
    redirects = dict(options.redirect)

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def do_GET(self):
            path = self.path.split("?", 1)[0]
            if path in redirects:
                self.send_response(302)
                self.send_header("location", redirects[path])
                self.send_header("content-length", "0")
                self.end_headers()
                return
            file = os.path.join(options.folder, path.lstrip("/"))
            if ".." in path.split("/") or not os.path.isfile(file):
                body = b"not found"
                self.send_response(404)
                self.send_header("content-length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)
                return
            with open(file, "rb") as f:
                body = f.read()
            self.send_response(200)
            self.send_header("content-type", "application/octet-stream")
            self.send_header("content-length", str(len(body)))
            self.end_headers()
            if options.rate <= 0:
                self.wfile.write(body)
                return
            piece = max(1, options.rate // 20)
            for at in range(0, len(body), piece):
                self.wfile.write(body[at:at + piece])
                self.wfile.flush()
                time.sleep(0.05)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(options.cert, options.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
