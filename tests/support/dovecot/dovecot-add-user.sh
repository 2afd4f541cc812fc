#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Adds a user with an empty maildir to the Dovecot under DIR and prints the maildir's path.
# Put messages into its new/ folder.
set -euo pipefail

dir=${1:?usage: dovecot-add-user.sh DIR NAME PASSWORD}
name=${2:?usage: dovecot-add-user.sh DIR NAME PASSWORD}
password=${3:?usage: dovecot-add-user.sh DIR NAME PASSWORD}
[[ $name =~ ^[A-Za-z0-9_-]+$ ]] || { echo "dovecot-add-user.sh: bad name" >&2; exit 1; }
[[ $password != *:* && $password != *$'\n'* ]] || { echo "dovecot-add-user.sh: bad password" >&2; exit 1; }
mkdir -p "$dir/mail/$name" "$dir/mail/$name/cur" "$dir/mail/$name/new" "$dir/mail/$name/tmp"
chmod 0777 "$dir/mail/$name" "$dir/mail/$name/cur" "$dir/mail/$name/new" "$dir/mail/$name/tmp"
printf '%s:%s\n' "$name" "$password" >"$dir/users/$name.tmp"
chmod 0644 "$dir/users/$name.tmp"
mv "$dir/users/$name.tmp" "$dir/users/$name"
echo "$dir/mail/$name"
