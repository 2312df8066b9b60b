#!/usr/bin/env python3
"""A loopback HTTPS server for the updater's tests.

Usage: update_server.py CERTIFICATE KEY FOLDER
Serves the files of FOLDER on 127.0.0.1 at a free port, which it prints on the first line of
its standard output once it is listening. Two kinds of path send the client elsewhere on the
same server: "/redirect/<path>" to https://127.0.0.1:<port>/<path> and "/redirect-to-http/<path>"
to the same path over plain http. It runs until it is killed.
"""
import http.server
import os
import ssl
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=FOLDER, **kwargs)

    def log_message(self, format, *args):
        pass

    def do_GET(self):
        for prefix, scheme in (("/redirect/", "https"), ("/redirect-to-http/", "http")):
            if self.path.startswith(prefix):
                self.send_response(302)
                port = self.server.server_address[1]
                self.send_header("Location", "%s://127.0.0.1:%d/%s" % (scheme, port, self.path[len(prefix):]))
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
        super().do_GET()


if __name__ == "__main__":
    certificate, key, FOLDER = sys.argv[1], sys.argv[2], os.path.abspath(sys.argv[3])
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    # Clients that stop reading (a transfer over its limit) are part of the tests.
    server.handle_error = lambda request, address: None
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(certificate, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()
