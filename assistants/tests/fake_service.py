#!/usr/bin/env python3
"""A stand-in for the online assistant's service, on 127.0.0.1 only.

  fake_service.py STATUS BODY   answers every POST with STATUS and BODY
  fake_service.py --silent      reads the request and never answers
  fake_service.py --tls STATUS BODY   as the first, over TLS with a certificate
                                      for "localhost" that nobody vouches for

Prints the port it listens on, then one JSON line per request received:
{"method", "path", "headers": [[name, value], ...], "body"}.
"""
import http.server
import json
import os
import ssl
import subprocess
import sys
import tempfile
import threading


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        length = int(self.headers.get("Content-Length", 0))
        body = self.rfile.read(length).decode("utf-8")
        record = {"method": self.command, "path": self.path,
                  "headers": [[k, v] for k, v in self.headers.items()], "body": body}
        print(json.dumps(record), flush=True)
        if SILENT:
            threading.Event().wait()
        answer = BODY.encode("utf-8")
        self.send_response(STATUS)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)

    def log_message(self, *args):
        pass


def self_signed(folder):
    cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                    "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost",
                    "-keyout", key, "-out", cert], check=True, capture_output=True)
    return cert, key


arguments = sys.argv[1:]
TLS = arguments[0] == "--tls"
if TLS:
    arguments = arguments[1:]
SILENT = arguments[0] == "--silent"
STATUS = 0 if SILENT else int(arguments[0])
BODY = "" if SILENT else arguments[1]
server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
if TLS:
    with tempfile.TemporaryDirectory() as folder:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(*self_signed(folder))
    server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
