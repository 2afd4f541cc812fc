#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# An install whose program directory the installing user cannot write to is refused with
# the reason, and leaves nothing behind; a staged install (DESTDIR) is not checked.
#   install-refused.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
. "$(dirname "$0")/common.sh"

# As root the installs run as nobody, who may not reach the build tree (a clone in root's
# home): they run from a copy of the sources that nobody configures afresh. That is enough,
# since a refused install stops at its first rule, before anything is built or installed.
if [ "$(id -u)" -eq 0 ]; then
    mkdir "$work/source"
    tar -C "$source" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$work/source" -xf -
    give_to_user "$work/source"
    "${as_user[@]}" env HOME="$work" cmake -S "$work/source" -B "$work/source/build" \
        -DBUILD_TESTING=OFF >"$work/configure.log" 2>&1 ||
        fail "nobody could not configure a copy of the sources: $(cat "$work/configure.log")"
    build=$work/source/build
    source=$work/source
fi

# Cases: a prefix the user cannot write to, and a writable prefix whose program directory
# is left from an install by someone else.
mkdir -p "$work/theirs" "$work/mine/lib/nuv"
give_to_user "$work/mine"
chown root:root "$work/mine/lib/nuv" 2>/dev/null || true
if [ "$(id -u)" -ne 0 ]; then
    prefixes=("/usr/nuv-refused-$$")
else
    prefixes=("$work/theirs" "$work/mine")
fi
for prefix in "${prefixes[@]}"; do
    status=0
    "${as_user[@]}" cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || status=$?
    [ "$status" -ne 0 ] || fail "the install into $prefix was not refused"
    # CMake wraps the message's lines.
    said=$(tr -s ' \n' '  ' <"$work/install.log")
    { [[ $said == *"cannot be installed into $prefix/lib/nuv"* ]] &&
        [[ $said == *"settings in pop3c.ini beside its program, so they could never be saved"* ]]; } ||
        fail "the refusal for $prefix gives no reason: $(cat "$work/install.log")"
    { [ ! -e "$prefix/bin" ] && [ ! -e "$prefix/lib/nuv/nuv" ]; } || fail "the refused install into $prefix left files"
done

check=$source/packaging/RequireWritablePrefix.cmake
"${as_user[@]}" env DESTDIR="$work/stage" cmake -DCMAKE_INSTALL_PREFIX=/usr -P "$check" \
    >"$work/check.log" 2>&1 || fail "a staged install was checked: $(cat "$work/check.log")"
echo "PASS: unwritable program directories refused with the reason; staging not checked"
