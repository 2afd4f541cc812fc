#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Screenshots of the main window's bare layout, one PNG per page, on a private Xvfb.
# Usage: tools/screenshot-pages.sh OUTPUT_DIR [BUILD_DIR [FONT_FILE...]]
# BUILD_DIR (default: build) is a configured build tree; nuv_show_layout is built in it.
# FONT_FILEs are loaded by the window before it is shown, to try a face for the layout.
set -euo pipefail

out=${1:?usage: $0 OUTPUT_DIR [BUILD_DIR]}
build=${2:-build}
fonts=("${@:3}")
pages=(headers notify applications serverinfo about)

cmake --build "$build" --target nuv_show_layout >/dev/null
show=$(find "$build" -type f -name nuv_show_layout -perm -u+x | head -n 1)
[ -n "$show" ] || { echo "nuv_show_layout not found in $build" >&2; exit 1; }
mkdir -p "$out"

# -displayfd lets the server pick a free display, so parallel runs do not collide.
displayfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$displayfile" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -f "$displayfile"' EXIT
for _ in $(seq 50); do
    [ -s "$displayfile" ] && break
    sleep 0.1
done
[ -s "$displayfile" ] || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(head -n 1 "$displayfile")"
export DISPLAY
export QT_QPA_PLATFORM=xcb

for index in "${!pages[@]}"; do
    coproc SHOW { exec "$show" "$index" "${fonts[@]}" 2>/dev/null; }
    # The program prints its client area once it has been painted.
    read -r x y width height <&"${SHOW[0]}"
    png="$out/page-$index-${pages[$index]}.png"
    import -window root -crop "${width}x${height}+${x}+${y}" +repage "$png"
    kill "$SHOW_PID"
    wait "$SHOW_PID" 2>/dev/null || true
    echo "$png"
done
