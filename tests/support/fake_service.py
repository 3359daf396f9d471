#!/usr/bin/env python3
"""A stand-in for an assistant's server, on 127.0.0.1 only.

  fake_service.py STATUS BODY         answers every POST with STATUS and BODY
  fake_service.py --silent            reads every POST and never answers
  fake_service.py --tls STATUS BODY   as the first, over TLS with a certificate
                                      for "localhost" that nobody vouches for
  fake_service.py ROUTE...            answers the requests the routes name, and
                                      any other with 404 (a BODY "@FILE" is that
                                      file's contents, for bodies too long to pass):
    --answer METHOD PATH STATUS BODY  answers METHOD PATH with STATUS and BODY; given
                                      again for the same request, the answers follow
                                      one another and the last one repeats
    --delay METHOD PATH SECONDS       holds that answer back; "forever" never sends it
    --hang-up METHOD PATH             closes the connection instead of answering
    --trickle METHOD PATH SECONDS     sends that answer's body a byte at a time,
                                      SECONDS apart, after its header
    --location URL                    adds a Location header to every answer
    --huge METHOD PATH MEGABYTES      answers 200 with a JSON text of that size, no
                                      length announced, one word without a space

Prints the port it listens on, then one JSON line per request received:
{"method", "path", "headers": [[name, value], ...], "body"}. Requests are
served side by side, so one held back does not hold up the others.
"""
import http.server
import json
import os
import ssl
import subprocess
import sys
import tempfile
import threading
import time

ANSWERS = {}  # (method, path or None for any) -> [(status, body), ...]
DELAYS = {}   # (method, path or None) -> seconds, or None for ever
HANG_UPS = set()  # (method, path)
HUGE = {}  # (method, path) -> megabytes
TRICKLE = {}  # (method, path) -> seconds between bytes
LOCATION = None
LOCK = threading.Lock()  # one record printed, one answer taken at a time


def lookup(table, method, path, default):
    return table.get((method, path), table.get((method, None), default))


class Handler(http.server.BaseHTTPRequestHandler):
    def answer(self):
        length = int(self.headers.get("Content-Length", 0))
        body = self.rfile.read(length).decode("utf-8")
        record = {"method": self.command, "path": self.path,
                  "headers": [[k, v] for k, v in self.headers.items()], "body": body}
        with LOCK:
            sys.stdout.write(json.dumps(record) + "\n")
            sys.stdout.flush()
        delay = lookup(DELAYS, self.command, self.path, 0)
        if delay is None:
            threading.Event().wait()
        time.sleep(delay)
        if (self.command, self.path) in HANG_UPS:
            self.close_connection = True
            return
        if (self.command, self.path) in HUGE:
            self.send_huge(HUGE[(self.command, self.path)])
            return
        with LOCK:
            answers = lookup(ANSWERS, self.command, self.path, [(404, "")])
            status, text = answers.pop(0) if len(answers) > 1 else answers[0]
        answer = text.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(answer)))
        if LOCATION:
            self.send_header("Location", LOCATION)
        self.end_headers()
        pause = TRICKLE.get((self.command, self.path))
        if pause is None:
            self.wfile.write(answer)
            return
        try:
            for byte in answer:
                self.wfile.write(bytes([byte]))
                self.wfile.flush()
                time.sleep(pause)
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True

    def send_huge(self, megabytes):
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.end_headers()
        chunk = b"a" * 65536
        try:
            self.wfile.write(b'{"message":"')
            for _ in range(megabytes * 16):
                self.wfile.write(chunk)
            self.wfile.write(b'","data":[],"choices":[]}')
        except (BrokenPipeError, ConnectionResetError):
            pass
        self.close_connection = True

    do_GET = do_POST = answer

    def log_message(self, *args):
        pass


def self_signed(folder):
    cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                    "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost",
                    "-keyout", key, "-out", cert], check=True, capture_output=True)
    return cert, key


arguments = sys.argv[1:]
TLS = arguments[:1] == ["--tls"]
if TLS:
    arguments = arguments[1:]
if arguments[:1] == ["--silent"]:
    DELAYS[("POST", None)] = None
elif not arguments[0].startswith("--"):
    ANSWERS[("POST", None)] = [(int(arguments[0]), arguments[1])]
else:
    while arguments:
        option = arguments.pop(0)
        if option == "--answer":
            method, path, status, body = arguments[:4]
            if body.startswith("@"):
                with open(body[1:], encoding="utf-8") as file:
                    body = file.read()
            ANSWERS.setdefault((method, path), []).append((int(status), body))
            arguments = arguments[4:]
        elif option == "--delay":
            method, path, seconds = arguments[:3]
            DELAYS[(method, path)] = None if seconds == "forever" else float(seconds)
            arguments = arguments[3:]
        elif option == "--hang-up":
            HANG_UPS.add((arguments[0], arguments[1]))
            arguments = arguments[2:]
        elif option == "--trickle":
            TRICKLE[(arguments[0], arguments[1])] = float(arguments[2])
            arguments = arguments[3:]
        elif option == "--huge":
            HUGE[(arguments[0], arguments[1])] = int(arguments[2])
            arguments = arguments[3:]
        elif option == "--location":
            LOCATION = arguments.pop(0)
        else:
            sys.exit("fake_service.py: unknown option " + option)

# Room for many connections arriving at once, as under a load test.
http.server.ThreadingHTTPServer.request_queue_size = 256
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
if TLS:
    with tempfile.TemporaryDirectory() as folder:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(*self_signed(folder))
    server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
