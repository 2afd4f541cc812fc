#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The tests' browser: opens the authorization URL, and follows the redirect that the
authorization server answers with to the program's loopback listener, as a browser would.

  browser.py URL [--wrong-state | --steal-code]

--wrong-state changes the state on the way, as an answer from another sign-in would come.
--steal-code first exchanges the code itself with a verifier of its own, as a program that
intercepted the redirect would, and then lets the program have it.
It prints the listener's page, so that a test can read what the user would see.
"""
import sys
import urllib.error
import urllib.request
from urllib.parse import parse_qs, urlencode, urlparse


class Stop(urllib.request.HTTPRedirectHandler):
    def redirect_request(self, *args):
        return None


def steal(url, location):
    asked = {key: values[0] for key, values in parse_qs(urlparse(url).query).items()}
    code = parse_qs(urlparse(location).query)["code"][0]
    token_url = url.split("/authorize")[0] + "/token"
    form = urlencode({"grant_type": "authorization_code", "code": code,
                      "redirect_uri": asked["redirect_uri"], "client_id": asked["client_id"],
                      "code_verifier": "a-verifier-of-the-thief-" + "x" * 20}).encode()
    try:
        urllib.request.urlopen(token_url, form, timeout=10)
        print("the stolen code was exchanged", file=sys.stderr)
        sys.exit(1)
    except urllib.error.HTTPError:
        pass


def main():
    url = sys.argv[1]
    opener = urllib.request.build_opener(Stop)
    try:
        opener.open(url, timeout=10)
        print("no redirect", file=sys.stderr)
        sys.exit(1)
    except urllib.error.HTTPError as redirect:
        if redirect.code != 302:
            print(f"authorize answered {redirect.code}", file=sys.stderr)
            sys.exit(1)
        location = redirect.headers["Location"]
    if "--steal-code" in sys.argv[2:]:
        steal(url, location)
    if "--wrong-state" in sys.argv[2:]:
        parts = urlparse(location)
        query = {key: values[0] for key, values in parse_qs(parts.query).items()}
        query["state"] = "not-" + query.get("state", "")
        location = parts._replace(query=urlencode(query)).geturl()
    with urllib.request.urlopen(location, timeout=10) as page:
        print(page.read().decode(errors="replace"))


if __name__ == "__main__":
    main()
