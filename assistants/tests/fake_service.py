#!/usr/bin/env python3
"""A stand-in for the online assistant's service, on 127.0.0.1 only.

  fake_service.py STATUS BODY   answers every POST with STATUS and BODY
  fake_service.py --silent      reads the request and never answers

Prints the port it listens on, then one JSON line per request received:
{"method", "path", "headers": [[name, value], ...], "body"}.
"""
import http.server
import json
import sys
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


SILENT = sys.argv[1] == "--silent"
STATUS = 0 if SILENT else int(sys.argv[1])
BODY = "" if SILENT else sys.argv[2]
server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
