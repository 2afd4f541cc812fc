#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The product's folders as layers: no include runs from a lower one to a higher one.
#   include-layers.sh SOURCE_DIR
set -euo pipefail
cd "$1"
status=0

# Prints the includes of the files given that name a header under one of the folders given.
includes_of() {
    local folders=$1
    shift
    grep -HnE "^#include \"(${folders})/" "$@" || true
}

refuse() {
    local rule=$1 found=$2
    if [ -n "$found" ]; then
        printf '%s:\n%s\n' "$rule" "$found" >&2
        status=1
    fi
}

mapfile -t platform_files < <(find platform -name '*.h' -o -name '*.cpp')
refuse "platform/ knows nothing of the system's own code" \
    "$(includes_of 'app|mail|notify|settings' "${platform_files[@]}")"

mapfile -t app_headers < <(find app -name '*.h')
refuse "the window's headers (app/) include no header of mail/, notify/ or settings/" \
    "$(includes_of 'mail|notify|settings' "${app_headers[@]}")"

exit $status
