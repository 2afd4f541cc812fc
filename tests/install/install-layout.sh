#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A per-user install into a prefix with blanks and shell characters in its path: the
# program, icons, manual page and desktop entry where the desktop and man look for them,
# nothing else, and the autostart entry written on request, by the program and by the
# install itself.
#   install-layout.sh BUILD_DIR
set -euo pipefail
build=$1
. "$(dirname "$0")/common.sh"

prefix="$work/my \$HOME's apps"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    fail "the install failed: $(cat "$work/install.log")"

[ -x "$prefix/bin/nuv" ] || fail "no executable bin/nuv"
expected=$(printf '%s\n' bin/nuv share/applications/nuv.desktop share/man/man1/nuv.1.gz \
    share/metainfo/io.github.nuv.nuv.metainfo.xml share/icons/hicolor/scalable/apps/nuv.svg \
    share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128}/apps/nuv.png \
    share/icons/hicolor/{16x16,32x32}/apps/nuv-error.png | sort)
actual=$(cd "$prefix" && find . -type f | sed 's,^\./,,' | sort)
[ "$actual" = "$expected" ] || fail "the install made other files:"$'\n'"$(diff <(echo "$expected") <(echo "$actual"))"
for size in 16 32 48 64 128; do
    icon=$prefix/share/icons/hicolor/${size}x$size/apps/nuv.png
    [ -f "$icon" ] || fail "no $size px icon"
    actual=$(python3 -c 'import struct, sys; d = open(sys.argv[1], "rb").read(24)
assert d[:8] == b"\x89PNG\r\n\x1a\n"; print("%dx%d" % struct.unpack(">II", d[16:24]))' "$icon") ||
        fail "the $size px icon is no PNG"
    [ "$actual" = "${size}x$size" ] || fail "the $size px icon is $actual"
done
grep -q '<svg xmlns="http://www.w3.org/2000/svg"' "$prefix/share/icons/hicolor/scalable/apps/nuv.svg" ||
    fail "no scalable icon"

# man looks for pages beside each directory on PATH, so putting bin/ there is enough.
page=$(env -u MANPATH PATH="$prefix/bin:$PATH" man -w nuv 2>&1) || true
[ "$page" = "$prefix/share/man/man1/nuv.1.gz" ] || fail "man nuv finds [$page], not the installed page"

entry=$prefix/share/applications/nuv.desktop
[ -f "$entry" ] || fail "no desktop entry"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry"
else
    echo "desktop-file-validate is missing (desktop-file-utils): the entry's syntax is not validated"
fi
for line in Type=Application Name=Nuv "Comment=Tray notifier for a POP3 mailbox" Icon=nuv "Categories=Network;Email;"; do
    grep -qxF "$line" "$entry" || fail "the entry lacks $line"
done
# Exec, unescaped and split as a launcher does, is the program alone; TryExec, unescaped, is
# the program.
exec_args=$(python3 -c '
import re, sys
value = next(l[5:] for l in open(sys.argv[1]).read().splitlines() if l.startswith("Exec="))
value = re.sub(r"\\(.)", lambda m: {"s": " ", "n": "\n", "t": "\t", "r": "\r"}.get(m[1], m[1]), value)
args, current, quoted, i = [], "", False, 0
while i < len(value):
    c = value[i]
    if quoted and c == "\\":
        i += 1; current += value[i]
    elif c == "\"":
        quoted = not quoted
    elif c == " " and not quoted:
        args.append(current); current = ""
    else:
        current += c
    i += 1
args.append(current)
print("\0".join(args), end="")' "$entry" | tr '\0' '\n')
[ "$exec_args" = "$prefix/bin/nuv" ] || fail "Exec runs [$exec_args], not the program"
tryexec=$(sed -n 's/^TryExec=//p' "$entry" | sed 's/\\\\/\\/g')
[ "$tryexec" = "$prefix/bin/nuv" ] || fail "TryExec is [$tryexec], not the program"

# The program's own switch.
export XDG_CONFIG_HOME="$work/config"
"$prefix/bin/nuv" --autostart on >/dev/null || fail "--autostart on failed"
cmp -s "$entry" "$XDG_CONFIG_HOME/autostart/nuv.desktop" || fail "--autostart on wrote no copy of the entry"
"$prefix/bin/nuv" --autostart off >/dev/null || fail "--autostart off failed"
[ ! -e "$XDG_CONFIG_HOME/autostart/nuv.desktop" ] || fail "--autostart off left the entry"
status=0
"$prefix/bin/nuv" --autostart maybe 2>/dev/null || status=$?
[ "$status" -eq 2 ] || fail "--autostart maybe was not refused as a usage error"

# The install's own option, in the same install script.
export XDG_CONFIG_HOME="$work/config at install"
cmake -DNUV_AUTOSTART=ON -DCMAKE_INSTALL_PREFIX="$prefix" -P "$build/cmake_install.cmake" \
    >"$work/install.log" 2>&1 || fail "the install with NUV_AUTOSTART=ON failed: $(cat "$work/install.log")"
cmp -s "$entry" "$XDG_CONFIG_HOME/autostart/nuv.desktop" || fail "NUV_AUTOSTART=ON wrote no autostart entry"
echo "PASS: layout, icons, manual page, desktop entry, autostart"
