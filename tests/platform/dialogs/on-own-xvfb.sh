#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a Qt test program on an Xvfb screen of its own, 1024 x 768 with no window manager,
# and stops the server afterwards:  on-own-xvfb.sh SUPPORT_DIR PROGRAM [ARGUMENTS...]
set -euo pipefail
support=$1
shift
if ! command -v Xvfb >/dev/null; then
    echo "missing Xvfb"
    [ "${NUV_TEST_SERVICES:-}" = 1 ] && exit 1 || exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/nuv-own-xvfb.XXXXXX")
trap '"$support/tray/stop-tray.sh" "$work" >/dev/null 2>&1 || true' EXIT
display=$("$support/tray/start-xvfb.sh" "$work")
DISPLAY=$display QT_QPA_PLATFORM=xcb "$@"
