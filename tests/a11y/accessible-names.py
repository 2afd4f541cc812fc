#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads the running Nuv's window through the AT-SPI tree and checks what a screen reader
would announce for each text field: its caption as name; the password field never hands
out the password, as text or as value.
  accessible-names.py USER PASSWORD   (the settings' user name and password)"""
import sys
import time

import pyatspi

# Every text field of the window, by the caption a reader announces for it.
EXPECTED = {
    "How often to check email:",
    "Wave file",
    "eMail Application",
    "Server Name:",
    "User/Login:",
    "Password:",
}
TEXT_ROLES = {pyatspi.ROLE_TEXT, pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_ENTRY}


def fields_of_window():
    """The text fields of Nuv's shown window, or None while it is not in the tree yet."""
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None or app.name != "nuv":
            continue
        # The window is a plain widget, which Qt presents as a filler, not a frame.
        for window in app:
            if window is None:
                continue
            found = pyatspi.findAllDescendants(window, lambda o: o.getRole() in TEXT_ROLES)
            if found:
                return found
    return None


def text_of(field):
    text = field.queryText()
    return text.getText(0, text.characterCount)


def value_of(field):
    try:
        return str(field.queryValue().currentValue)
    except NotImplementedError:
        return ""


def main():
    user, password = sys.argv[1], sys.argv[2]
    # The program registers with the bus and shows its window at its own pace.
    deadline = time.monotonic() + 60
    fields = None
    while time.monotonic() < deadline:
        try:
            fields = fields_of_window()
        except Exception:  # a tree still being built hands out vanished objects
            fields = None
        if fields and len(fields) >= len(EXPECTED):
            break
        time.sleep(0.2)
    if not fields:
        print("no window of nuv with text fields in the AT-SPI tree")
        return 1

    failures = []
    names = [field.name for field in fields]
    if sorted(names) != sorted(EXPECTED):
        failures.append(f"field names {sorted(names)}, expected {sorted(EXPECTED)}")
    by_name = {field.name: field for field in fields}

    login = by_name.get("User/Login:")
    if login is not None and text_of(login) != user:
        failures.append(f"User/Login: reads {text_of(login)!r}, expected {user!r}")

    secret = by_name.get("Password:")
    if secret is None:
        failures.append("no field named Password:")
    else:
        if secret.getRole() != pyatspi.ROLE_PASSWORD_TEXT:
            failures.append(f"Password: has the role {secret.getRoleName()}")
        for what, seen in (("text", text_of(secret)), ("value", value_of(secret)),
                           ("description", secret.description)):
            if password in seen:
                failures.append(f"Password: hands out the password as its {what}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
