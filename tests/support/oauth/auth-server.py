#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""An OAuth 2.0 authorization server for the tests, on 127.0.0.1.

  auth-server.py PORT_FILE     listens on a free port and writes it to PORT_FILE

Endpoints: GET /authorize (consents at once, for the user named by login_hint, and redirects
to the loopback redirect_uri with the code and the state; PKCE S256 required), POST /token
(authorization_code with the PKCE verifier checked, refresh_token, which rotates the refresh
token), POST /introspect (Dovecot's oauth2 passdb: active and username), POST /revoke.
Client ids beginning "nuv-test" are registered; any other is refused (invalid_client).
For the tests: POST /test/config (user, expires_in), /test/refuse (user: the access tokens
issued to that user are refused from now on), /test/revoke (user: the refresh and access
tokens of that user are revoked), GET /test/log?user= (what happened, as a JSON list),
GET /test/tokens?user= (every token issued to that user, so that a test can look for them).
"""
import base64
import hashlib
import json
import secrets
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlencode, urlparse

lock = threading.Lock()
codes = {}     # code: {client, redirect, challenge, user, scope}
access = {}    # token: {user, active, expires}
refresh = {}   # token: {user, client, active, scope}
config = {}    # user: {expires_in}
log = {}       # user: [event, ...]


def note(user, event):
    log.setdefault(user, []).append(event)


def challenge_of(verifier):
    digest = hashlib.sha256(verifier.encode("ascii")).digest()
    return base64.urlsafe_b64encode(digest).rstrip(b"=").decode("ascii")


def issue(user, client, scope):
    token = "at-" + secrets.token_urlsafe(24)
    expires_in = config.get(user, {}).get("expires_in", 3600)
    # Told to expire in expires_in, a token is taken for a minute at least, so that a test
    # of a client's own refresh never meets a token that ran out on a slow machine.
    access[token] = {"user": user, "active": True,
                     "expires": time.time() + max(expires_in, 60)}
    rotated = "rt-" + secrets.token_urlsafe(24)
    refresh[rotated] = {"user": user, "client": client, "active": True, "scope": scope}
    return {"access_token": token, "token_type": "Bearer", "expires_in": expires_in,
            "refresh_token": rotated, "scope": scope}


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def reply(self, status, body, headers=None):
        data = json.dumps(body).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data)

    def form(self):
        length = int(self.headers.get("Content-Length") or 0)
        fields = parse_qs(self.rfile.read(length).decode(), keep_blank_values=True)
        return {key: values[0] for key, values in fields.items()}

    def do_GET(self):
        url = urlparse(self.path)
        query = {key: values[0] for key, values in parse_qs(url.query).items()}
        if url.path == "/authorize":
            self.authorize(query)
        elif url.path == "/test/log":
            with lock:
                self.reply(200, log.get(query.get("user", ""), []))
        elif url.path == "/test/tokens":
            with lock:
                user = query.get("user", "")
                self.reply(200, [token for table in (access, refresh)
                                 for token, entry in table.items() if entry["user"] == user])
        else:
            self.reply(404, {"error": "not_found"})

    def authorize(self, query):
        redirect = query.get("redirect_uri", "")
        user = query.get("login_hint", "")
        if not redirect.startswith("http://127.0.0.1:"):
            self.reply(400, {"error": "invalid_request", "error_description": "redirect_uri"})
            return
        answer = {"state": query.get("state", "")}
        with lock:
            if (query.get("response_type") != "code"
                    or query.get("code_challenge_method") != "S256"
                    or not query.get("code_challenge") or not user):
                answer["error"] = "invalid_request"
                note(user, "authorize refused")
            else:
                code = "code-" + secrets.token_urlsafe(16)
                codes[code] = {"client": query.get("client_id", ""), "redirect": redirect,
                               "challenge": query["code_challenge"], "user": user,
                               "scope": query.get("scope", "")}
                answer["code"] = code
                note(user, "authorize")
        self.send_response(302)
        self.send_header("Location", redirect + ("&" if "?" in redirect else "?") +
                         urlencode(answer))
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_POST(self):
        path = urlparse(self.path).path
        fields = self.form()
        with lock:
            handler = {"/token": self.token, "/introspect": self.introspect,
                       "/revoke": self.revoke, "/test/config": self.test_config,
                       "/test/refuse": self.test_refuse,
                       "/test/revoke": self.test_revoke}.get(path)
            if handler is None:
                self.reply(404, {"error": "not_found"})
            else:
                handler(fields)

    def token(self, fields):
        client = fields.get("client_id", "")
        if not client.startswith("nuv-test"):
            self.reply(401, {"error": "invalid_client", "error_description": "unknown client"})
            return
        grant = fields.get("grant_type")
        if grant == "authorization_code":
            entry = codes.pop(fields.get("code", ""), None)
            if entry is None or entry["client"] != client or \
                    entry["redirect"] != fields.get("redirect_uri"):
                self.reply(400, {"error": "invalid_grant", "error_description": "bad code"})
                return
            if challenge_of(fields.get("code_verifier", "")) != entry["challenge"]:
                note(entry["user"], "pkce failed")
                self.reply(400, {"error": "invalid_grant",
                                 "error_description": "PKCE verification failed"})
                return
            note(entry["user"], "pkce verified")
            note(entry["user"], "token by code")
            self.reply(200, issue(entry["user"], client, entry["scope"]))
        elif grant == "refresh_token":
            entry = refresh.get(fields.get("refresh_token", ""))
            if entry is None or not entry["active"] or entry["client"] != client:
                if entry is not None:
                    note(entry["user"], "refresh refused")
                self.reply(400, {"error": "invalid_grant",
                                 "error_description": "The refresh token is revoked"})
                return
            entry["active"] = False
            if fields.get("scope") != entry["scope"] or "redirect_uri" in fields:
                note(entry["user"], "refresh asked " + fields.get("scope", "no scope"))
            note(entry["user"], "token by refresh")
            self.reply(200, issue(entry["user"], client, entry["scope"]))
        else:
            self.reply(400, {"error": "unsupported_grant_type"})

    def introspect(self, fields):
        entry = access.get(fields.get("token", ""))
        if entry is None or not entry["active"] or entry["expires"] < time.time():
            if entry is not None:
                note(entry["user"], "introspect inactive")
            self.reply(200, {"active": False})
            return
        note(entry["user"], "introspect active")
        self.reply(200, {"active": True, "username": entry["user"]})

    def revoke(self, fields):
        token = fields.get("token", "")
        for table in (access, refresh):
            if token in table:
                table[token]["active"] = False
        self.reply(200, {})

    def test_config(self, fields):
        config.setdefault(fields["user"], {})["expires_in"] = int(fields["expires_in"])
        self.reply(200, {})

    def test_refuse(self, fields):
        for entry in access.values():
            if entry["user"] == fields["user"]:
                entry["active"] = False
        self.reply(200, {})

    def test_revoke(self, fields):
        for table in (access, refresh):
            for entry in table.values():
                if entry["user"] == fields["user"]:
                    entry["active"] = False
        self.reply(200, {})


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    with open(sys.argv[1] + ".tmp", "w", encoding="ascii") as out:
        out.write(str(server.server_address[1]))
    import os
    os.rename(sys.argv[1] + ".tmp", sys.argv[1])
    server.serve_forever()


if __name__ == "__main__":
    main()
