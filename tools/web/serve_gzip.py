#!/usr/bin/env python3
"""Serves a folder on 127.0.0.1 as a host that compresses does: the page's
script, program, data and HTML gzip -9 to a browser that accepts gzip, with
their types (.wasm as application/wasm). The browser benchmark's second kind
of host (tools/web/bench.sh); tools/web/serve.sh serves the files as they are.

    tools/web/serve_gzip.py FOLDER [PORT]

Prints "Serving HTTP on 127.0.0.1 port N" once it listens (port 0, the
default, takes a free one).
"""
import functools
import gzip
import http.server
import os
import sys

COMPRESSED = (".html", ".js", ".wasm", ".data")


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
    }
    # Each file compressed once, by its path and modification time.
    packed = {}

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        accepts = "gzip" in self.headers.get("Accept-Encoding", "")
        if not (accepts and path.endswith(COMPRESSED) and os.path.isfile(path)):
            return super().send_head()
        key = (path, os.stat(path).st_mtime_ns)
        body = self.packed.get(key)
        if body is None:
            with open(path, "rb") as file:
                body = gzip.compress(file.read(), compresslevel=9, mtime=0)
            self.packed[key] = body
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()
        return _Body(body)


class _Body:
    """The compressed bytes as the file object send_head's callers copy."""

    def __init__(self, data):
        self.data = data

    def read(self, size=-1):
        data, self.data = (self.data, b"") if size < 0 else (self.data[:size], self.data[size:])
        return data

    def close(self):
        pass


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: tools/web/serve_gzip.py FOLDER [PORT]")
    folder = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) == 3 else 0
    handler = functools.partial(Handler, directory=folder)
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        print(f"Serving HTTP on 127.0.0.1 port {server.server_address[1]} (gzip)", flush=True)
        server.serve_forever()


if __name__ == "__main__":
    main()
