#!/usr/bin/env python3
"""Serves the page (build/web) on 127.0.0.1 and prints its address.

Usage: serve-web.py [PORT [DIRECTORY]]   (PORT 0: any free port)
"""
import functools
import http.server
import sys


class PageHandler(http.server.SimpleHTTPRequestHandler):
    # Browsers compile WebAssembly as it streams in only with its own type,
    # which not every system's MIME table knows.
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}


def main():
    port = int(sys.argv[1]) if len(sys.argv) > 1 else 8000
    directory = sys.argv[2] if len(sys.argv) > 2 else "build/web"
    handler = functools.partial(PageHandler, directory=directory)
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
