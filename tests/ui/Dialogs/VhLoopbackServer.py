#!/usr/bin/env python3
"""A web server on 127.0.0.1 for the update check's tests.

Serves the files of a folder over plain HTTP and, when a certificate and key are given, over HTTPS
on a second port. Every request's path is appended to <folder>/requests.log before it is answered.
Paths under /redirect/ answer 302, under /empty/ an empty 200, under /silent/ nothing until the
server ends. Prints "<http port> <https port>" (0 without HTTPS) once it listens, then serves
until its standard input closes.
"""
import http.server
import os
import ssl
import sys
import threading

folder = sys.argv[1]
stopping = threading.Event()
log_lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def answer(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        with log_lock, open(os.path.join(folder, "requests.log"), "a") as log:
            log.write(self.path + "\n")
        if self.path.startswith("/redirect/"):
            self.answer(302, b"moved", [("Location", "/v/Pelto3.vdb")])
        elif self.path.startswith("/empty/"):
            self.answer(200)
        elif self.path.startswith("/silent/"):
            stopping.wait()
        else:
            path = os.path.join(folder, self.path.lstrip("/"))
            if os.path.isfile(path):
                with open(path, "rb") as f:
                    self.answer(200, f.read())
            else:
                self.answer(404, b"not found")


def serve(server):
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()


plain = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
plain.daemon_threads = True
serve(plain)
secure_port = 0
if len(sys.argv) > 3:
    secure = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    secure.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[2], sys.argv[3])
    secure.socket = context.wrap_socket(secure.socket, server_side=True)
    secure_port = secure.server_address[1]
    serve(secure)
print(plain.server_address[1], secure_port, flush=True)
sys.stdin.read()
stopping.set()
