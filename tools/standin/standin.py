#!/usr/bin/env python3
"""Stand-in for the course service and the numbered download hosts, on loopback only.

One process listens on 127.0.N.1:PORT for every host number N it is given, and on
the service address. Every listener speaks plain HTTP and HTTPS on the same port
(a connection that opens with a TLS handshake is wrapped, when a certificate is
given). It serves the media files of a folder from a given offset to the end,
answers the course service's exchanges, applies scripted faults per host and per
attempt, writes one JSON line per request to a log, and stops by itself after a
time limit.

  standin.py serve --root DIR [--port 0] [--hosts 0-19] [--service 127.0.0.1:0]
                   [--cert server.pem --key server.key] [--faults faults.json]
                   [--log requests.jsonl] [--rate BYTES_PER_S] [--time-limit 300]
                   [--with-parent]
  standin.py certs DIR      make ca.pem, server.pem and server.key with openssl

See README.md for the faults file and the log format.
"""
import argparse
import json
import os
import random
import signal
import socket
import socketserver
import ssl
import subprocess
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler
from urllib.parse import parse_qsl, unquote, urlsplit

CHUNK = 256 * 1024


class Rules:
    """Scripted faults: the first rule that matches a request and still has uses applies."""

    def __init__(self, spec):
        self.lock = threading.Lock()
        self.rules = [dict(rule) for rule in spec.get("rules", [])]
        self.version = spec.get("version", "33-33")
        self.exam_wait = spec.get("exam_wait", 0)
        # Rules with a "chance" draw from one generator, seeded for repeatable runs.
        self.random = random.Random(spec.get("seed", 0))

    @staticmethod
    def _matches(rule, key, value):
        want = rule.get(key)
        if want is None:
            return True
        if isinstance(want, list):
            return value in want
        return value == want

    def take(self, **request):
        with self.lock:
            for rule in self.rules:
                if rule.get("times", -1) == 0:
                    continue
                if ("service" in rule) != ("service" in request):
                    continue
                if not all(self._matches(rule, k, v) for k, v in request.items() if k != "path" and k != "offset"):
                    continue
                if "path" in rule and rule["path"] not in request.get("path", ""):
                    continue
                if "min_offset" in rule and request.get("offset", 0) < rule["min_offset"]:
                    continue
                if "chance" in rule and self.random.random() >= rule["chance"]:
                    continue
                if rule.get("times", -1) > 0:
                    rule["times"] -= 1
                taken = dict(rule)
                if isinstance(taken.get("after"), list):  # [low, high]: a byte count drawn between them
                    taken["after"] = self.random.randint(taken["after"][0], taken["after"][1])
                if isinstance(taken.get("seconds"), list):  # [low, high]: a time drawn between them
                    taken["seconds"] = self.random.uniform(taken["seconds"][0], taken["seconds"][1])
                return taken
        return None


class Counter:
    """Arrival numbers shared by every listener: 0, 1, 2, ... in the order requests arrive."""

    def __init__(self):
        self.lock = threading.Lock()
        self.value = 0

    def next(self):
        with self.lock:
            value = self.value
            self.value += 1
            return value


class Log:
    def __init__(self, path):
        self.lock = threading.Lock()
        self.file = open(path, "a", buffering=1, encoding="utf-8") if path else None

    def write(self, entry):
        if not self.file:
            return
        entry["time"] = round(time.time(), 3)
        with self.lock:
            self.file.write(json.dumps(entry, sort_keys=True) + "\n")
            self.file.flush()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "standin"
    sys_version = ""

    def log_message(self, *args):  # the JSON log replaces the default log
        pass

    # ---- common ----
    def _arrived(self):
        # Replies are logged when they end, so a slow one is logged after a later
        # request: the arrival time and order tell the order of the requests.
        self.arrival = (round(time.time(), 3), self.server.counter.next())

    def _entry(self, **fields):
        parts = urlsplit(self.path)
        entry = {
            "host": self.server.host_number,
            "scheme": "https" if getattr(self.connection, "version", None) else "http",
            "method": self.command,
            "path": parts.path,
            "query": dict(parse_qsl(parts.query, keep_blank_values=True)),
            "arrived": self.arrival[0],
            "seq": self.arrival[1],
        }
        entry.update(fields)
        return entry

    def _reply(self, status, body=b"", headers=None):
        self.send_response(status)
        for key, value in (headers or {}).items():
            self.send_header(key, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if body and self.command != "HEAD":
            self.wfile.write(body)

    def do_GET(self):
        self._arrived()
        if self.server.role == "service":
            self._service_get()
        else:
            self._media_get()

    def do_POST(self):
        self._arrived()
        if self.server.role == "service":
            self._service_post()
        else:
            self._reply(405)
            self.server.log.write(self._entry(status=405, bytes=0))

    # ---- download host ----
    def _media_file(self, path):
        root = self.server.root
        candidates = [os.path.join(root, path.lstrip("/")), os.path.join(root, os.path.basename(path))]
        for candidate in candidates:
            real = os.path.realpath(candidate)
            if real.startswith(root + os.sep) and os.path.isfile(real):
                return real
        return None

    def _media_get(self):
        parts = urlsplit(self.path)
        query = dict(parse_qsl(parts.query, keep_blank_values=True))
        style = "stream" if parts.query.startswith("bytes=") else "schedule"
        try:
            offset = int(query.get("bytes", "0"))
            attempt = int(query.get("r", "0"))
        except ValueError:
            self._reply(400)
            self.server.log.write(self._entry(status=400, bytes=0, style=style))
            return
        scheme = "https" if getattr(self.connection, "version", None) else "http"
        rule = self.server.rules.take(host=self.server.host_number, attempt=attempt, scheme=scheme,
                                      style=style, path=parts.path, offset=offset)
        action = rule.get("action") if rule else None
        if action == "status":
            status = rule["status"]
            self._reply(status)
            self.server.log.write(self._entry(status=status, bytes=0, style=style, fault="status"))
            return
        name = self._media_file(parts.path)
        if name is None:
            status = 300 + self.server.home
            self._reply(status)
            self.server.log.write(self._entry(status=status, bytes=0, style=style, fault="missing"))
            return
        size = os.path.getsize(name)
        # A longer copy: `extra` bytes of filler after the file's end.
        extra = max(0, rule.get("extra", 0)) if action == "longer" else 0
        if action == "from_start":
            offset = 0  # the offset asked for is ignored
        offset = max(0, min(offset, size + extra))
        length = size + extra - offset
        limit = length  # bytes actually sent
        if action in ("drop", "stall", "short"):
            limit = max(0, min(length, rule.get("after", 0)))
        rate = (rule or {}).get("rate", self.server.rate) if action in (None, "rate") else self.server.rate
        # Without a length the body ends when the connection closes.
        announce = (rule or {}).get("length", True)
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if announce:
            self.send_header("Content-Length", str(limit if action == "short" else length))
        else:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        sent = 0
        try:
            with open(name, "rb") as source:
                sent = self._send(source, offset, min(limit, max(0, size - offset)), rate)
            if sent < limit and offset + sent >= size:
                start = offset + sent - size
                filler = bytes((7 * i + 1) & 0xFF for i in range(start, start + limit - sent))
                self.wfile.write(filler)
                self.wfile.flush()
                sent += len(filler)
            if action == "stall":
                self.wfile.flush()
                deadline = time.monotonic() + rule.get("seconds", 30)
                while time.monotonic() < deadline and not self.server.stopping.is_set():
                    time.sleep(0.05)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
            pass
        if action in ("drop", "stall"):
            self.close_connection = True
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
        self.server.log.write(self._entry(status=200, bytes=sent, style=style, fault=action, offset=offset))

    def _send(self, source, offset, count, rate):
        sent = 0
        plain = not getattr(self.connection, "version", None)
        if plain and not rate:
            self.wfile.flush()
            while sent < count:
                done = self.connection.sendfile(source, offset + sent, count - sent)
                if not done:
                    break
                sent += done
            return sent
        source.seek(offset)
        started = time.monotonic()
        step = min(CHUNK, max(1024, rate // 100)) if rate else CHUNK  # 10 ms of data per write
        while sent < count:
            block = source.read(min(step, count - sent))
            if not block:
                break
            self.wfile.write(block)
            sent += len(block)
            if rate:
                ahead = sent / rate - (time.monotonic() - started)
                if ahead > 0:
                    time.sleep(ahead)
            if self.server.stopping.is_set():
                break
        self.wfile.flush()
        return sent

    # ---- course service ----
    def _service_get(self):
        parts = urlsplit(self.path)
        path = parts.path
        if path.startswith("/player/"):
            rule = self.server.rules.take(service="version")
            status = rule.get("status", 200) if rule else 200
            body = (rule.get("body", self.server.rules.version) if rule else self.server.rules.version).encode()
            # Another status carries the version text only when the rule names a body.
            if status >= 300 and not (rule and "body" in rule):
                body = b""
            self.server.log.write(self._entry(status=status, bytes=len(body), service="version"))
            self._reply(status, body, self._service_headers(rule, {"Content-Type": "text/plain"}))
            return
        for kind, content_type in (("img", "application/octet-stream"), ("vtt", "text/vtt; charset=utf-8")):
            if path.startswith("/%s/" % kind):
                self._service_file(kind, unquote(path[len(kind) + 2:]), content_type)
                return
        self.server.log.write(self._entry(status=404, bytes=0, service="unknown"))
        self._reply(404)

    def _service_file(self, kind, name, content_type):
        """A picture (img) or an item's captions (vtt): the file `name` (percent-decoded,
        the player encodes it) of the folder --root/<kind>, 404 when missing."""
        folder = os.path.join(self.server.root, kind)
        real = os.path.realpath(os.path.join(folder, os.path.basename(name)))
        rule = self.server.rules.take(service=kind, name=name)
        if rule and "status" in rule:
            status, body = rule["status"], rule.get("body", "").encode()
        elif real.startswith(os.path.realpath(folder) + os.sep) and os.path.isfile(real):
            with open(real, "rb") as served:
                status, body = 200, served.read()
        else:
            status, body = 404, b""
        headers = self._service_headers(rule, {"Content-Type": content_type})
        if rule and rule.get("action") == "drop" and status == 200:
            # Announces the whole file, sends `after` bytes, breaks the connection.
            sent = self._drop(status, body, rule.get("after", 0), headers)
            self.server.log.write(self._entry(status=status, bytes=sent, service=kind, name=name, fault="drop"))
            return
        self.server.log.write(self._entry(status=status, bytes=len(body), service=kind, name=name))
        self._reply(status, body, headers)

    @staticmethod
    def _service_headers(rule, headers=None):
        """The reply headers of a service answer plus a rule's `location` (for 3xx answers)."""
        headers = dict(headers or {})
        if rule and "location" in rule:
            headers["Location"] = rule["location"]
        return headers

    def _drop(self, status, body, after, headers):
        self.send_response(status)
        for key, value in headers.items():
            self.send_header(key, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        sent = max(0, min(len(body) - 1, after))
        try:
            self.wfile.write(body[:sent])
            self.wfile.flush()
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.close_connection = True
        return sent

    def _service_post(self):
        length = int(self.headers.get("Content-Length", "0") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        kind = body[0] if body else -1
        if kind in (110, 111):
            rule = self.server.rules.take(service="upload", kind=kind)
            status = rule.get("status", 200) if rule else 200
            held = max(0.0, float(rule.get("seconds", 0))) if rule and rule.get("action") == "hold" else 0
            entry = self._entry(status=status, bytes=len(body), service="upload", kind=kind, body=body.hex())
            if held:
                # The service has taken the record as it arrived; only its answer
                # waits. Logged now, so that a client (or a stand-in) gone before
                # the answer leaves the record's arrival in the log.
                entry.update(fault="hold", held=round(held, 3))
                self.server.log.write(entry)
                deadline = time.monotonic() + held
                while time.monotonic() < deadline and not self.server.stopping.is_set():
                    time.sleep(0.05)
                if self.server.stopping.is_set():
                    self.close_connection = True
                    return
                try:
                    self._reply(status, b"", self._service_headers(rule))
                except OSError:  # the client gave up waiting
                    self.close_connection = True
                return
            self.server.log.write(entry)
            self._reply(status, b"", self._service_headers(rule))
        elif kind == 50 and len(body) >= 2 and body[1] == 1:
            rule = self.server.rules.take(service="exam")
            status = rule.get("status", 200) if rule else 200
            wait = rule.get("wait", self.server.rules.exam_wait) if rule else self.server.rules.exam_wait
            headers = self._service_headers(rule, {"x-wait": str(wait)} if wait is not None else {})
            self.server.log.write(self._entry(status=status, bytes=len(body), service="exam", body=body.hex(),
                                              wait=wait))
            self._reply(status, b"", headers)
        else:
            self.server.log.write(self._entry(status=400, bytes=len(body), service="unknown"))
            self._reply(400)


class Server(socketserver.ThreadingMixIn, socketserver.TCPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 64

    def __init__(self, address, role, host_number, shared):
        self.role = role
        self.host_number = host_number
        for key, value in shared.items():
            setattr(self, key, value)
        super().__init__(address, Handler)

    def finish_request(self, request, client_address):
        # Plain HTTP and HTTPS on one port: a TLS handshake opens with the byte 0x16.
        try:
            request.settimeout(30)
            first = request.recv(1, socket.MSG_PEEK)
            if first == b"\x16":
                if not self.tls:
                    request.close()
                    return
                request = self.tls.wrap_socket(request, server_side=True)
            request.settimeout(None)
        except (OSError, ssl.SSLError):
            return
        super().finish_request(request, client_address)


def parse_hosts(text):
    hosts = set()
    for part in text.split(","):
        if "-" in part:
            low, high = part.split("-")
            hosts.update(range(int(low), int(high) + 1))
        elif part:
            hosts.add(int(part))
    return sorted(hosts)


def make_certs(folder):
    os.makedirs(folder, exist_ok=True)
    ca_key, ca = os.path.join(folder, "ca.key"), os.path.join(folder, "ca.pem")
    key, csr, cert = (os.path.join(folder, n) for n in ("server.key", "server.csr", "server.pem"))
    ext = os.path.join(folder, "server.ext")
    names = ",".join(["DNS:localhost"] + ["IP:127.0.%d.1" % n for n in range(256)])
    with open(ext, "w") as out:
        out.write("basicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\n"
                  "extendedKeyUsage=serverAuth\nsubjectAltName=%s\n" % names)
    quiet = {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL, "check": True}
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca_key, "-out", ca,
                    "-days", "2", "-subj", "/CN=Stand-in test authority"], **quiet)
    subprocess.run(["openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr,
                    "-subj", "/CN=127.0.0.1"], **quiet)
    subprocess.run(["openssl", "x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_key, "-CAcreateserial",
                    "-out", cert, "-days", "2", "-extfile", ext], **quiet)
    print(json.dumps({"event": "certs", "ca": ca, "cert": cert, "key": key}), flush=True)


def serve(args):
    root = os.path.realpath(args.root)
    tls = None
    if args.cert:
        tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        tls.load_cert_chain(args.cert, args.key)
    rules = Rules(json.load(open(args.faults)) if args.faults else {})
    stopping = threading.Event()
    shared = {"root": root, "tls": tls, "rules": rules, "log": Log(args.log), "rate": args.rate,
              "home": args.home, "stopping": stopping, "counter": Counter()}
    hosts = parse_hosts(args.hosts)
    service_host, service_port = args.service.rsplit(":", 1)
    if not service_host.startswith("127."):
        sys.exit("standin: the service address must be on loopback (127.0.0.0/8)")

    servers = []
    for _ in range(20):  # a free port on every host address at once
        servers = []
        port = args.port
        try:
            for number in hosts:
                server = Server(("127.0.%d.1" % number, port), "host", number, shared)
                port = server.server_address[1]
                servers.append(server)
            service = Server((service_host, int(service_port)), "service", "service", shared)
            servers.append(service)
            break
        except OSError:
            for server in servers:
                server.server_close()
            servers = []
            if args.port:
                raise
    if not servers:
        sys.exit("standin: no free port")
    for server in servers:
        threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.1}, daemon=True).start()
    print(json.dumps({"event": "listening", "port": servers[0].server_address[1] if hosts else 0,
                      "service_port": servers[-1].server_address[1], "hosts": hosts}), flush=True)

    signal.signal(signal.SIGTERM, lambda *_: stopping.set())
    signal.signal(signal.SIGINT, lambda *_: stopping.set())
    if args.with_parent:
        # A test that dies without stopping us must not leave a server behind that
        # holds the test runner's output open until the time limit.
        parent = os.getppid()

        def watch_parent():
            while not stopping.wait(0.2):
                if os.getppid() != parent:
                    stopping.set()

        threading.Thread(target=watch_parent, daemon=True).start()
    stopping.wait(args.time_limit)
    stopping.set()
    # Leave at once: replies still running are cut off, the log keeps whole lines.
    with shared["log"].lock:
        sys.stdout.flush()
        os._exit(0)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    run = sub.add_parser("serve", help="serve download hosts and the course service")
    run.add_argument("--root", required=True, help="folder of media files (img/ for pictures, vtt/ for captions)")
    run.add_argument("--port", type=int, default=0, help="port of every download host (0: a free one)")
    run.add_argument("--hosts", default="0-19", help="host numbers, e.g. 0-19 or 0,2,14")
    run.add_argument("--service", default="127.0.0.1:0", help="address:port of the course service")
    run.add_argument("--cert", help="server certificate (PEM) for HTTPS")
    run.add_argument("--key", help="key of the server certificate")
    run.add_argument("--faults", help="JSON file of scripted faults and service answers")
    run.add_argument("--log", help="JSON-lines log of every request")
    run.add_argument("--rate", type=int, default=0, help="bandwidth limit per reply in bytes/s (0: none)")
    run.add_argument("--home", type=int, default=0, help="host number a host names when it lacks a file")
    run.add_argument("--time-limit", type=float, default=300, help="seconds until the stand-in stops")
    run.add_argument("--with-parent", action="store_true", help="stop as soon as the starting process is gone")
    certs = sub.add_parser("certs", help="make a test authority and a server certificate")
    certs.add_argument("folder")
    args = parser.parse_args()
    if args.command == "certs":
        make_certs(args.folder)
    else:
        serve(args)


if __name__ == "__main__":
    main()
