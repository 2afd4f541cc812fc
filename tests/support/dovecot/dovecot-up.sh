#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts a private Dovecot POP3 server for tests on 127.0.0.1, everything under DIR.
#
#   eval "$(tests/support/dovecot/dovecot-up.sh DIR)"   ...   tests/support/dovecot/dovecot-down.sh DIR
#
# It prints export lines for NUV_TEST_DOVECOT_HOST (127.0.0.1), NUV_TEST_DOVECOT_PORT (plain,
# STLS offered), NUV_TEST_DOVECOT_TLS_PORT (TLS from the first byte), NUV_TEST_DOVECOT_CA
# (the self-signed certificate, PEM; it names localhost and 127.0.0.1),
# NUV_TEST_DOVECOT_PLAIN_HOST (127.0.0.2: the plain port there offers no STLS, for clients
# that must speak plain text) and NUV_TEST_DOVECOT_DIR (DIR). Ports are picked free at start. The instance has its own
# configuration, base and state directories and never touches a system Dovecot.
#
# Mailboxes: every test makes its own user, so tests running in parallel never share one.
#   1. Write the file $NUV_TEST_DOVECOT_DIR/users/NAME holding the line "NAME:PASSWORD"
#      (one passwd-file per user, so a new user is seen at once and tests never write the
#      same file). NAME: letters, digits, '-', '_'; PASSWORD without ':'.
#      tests/support/dovecot/dovecot-add-user.sh DIR NAME PASSWORD does steps 1 and 2.
#   2. Create $NUV_TEST_DOVECOT_DIR/mail/NAME/{cur,new,tmp} with mode 0777 (as root the
#      server reads mail as nobody, who must be able to move files and add its own).
#   3. Write each message (CRLF or LF line ends) as a file readable by all, with a unique
#      name, into .../mail/NAME/new/ (write it in tmp/ and rename it into new/ if the server
#      may already be reading the mailbox).
#      Dovecot numbers the messages of new/ in the order of their file names.
# Log-in is USER/PASS (or SASL PLAIN); plain text is allowed, also without STLS.
#
# Sign-in by token: SASL OAUTHBEARER and XOAUTH2 go to an oauth2 passdb that asks the tests'
# authorization server (tests/support/oauth/auth-server.py, started here on a free port of
# 127.0.0.1 and printed as NUV_TEST_OAUTH_URL) whether a token is active and whose it is.
# Such a user needs a maildir (step 2) but no passwd-file.
set -euo pipefail

dir=${1:?usage: dovecot-up.sh DIR}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
mkdir -p "$dir/ssl"

dovecot_bin=$(command -v dovecot || echo /usr/sbin/dovecot)
[ -x "$dovecot_bin" ] || { echo "dovecot-up.sh: dovecot is not installed" >&2; exit 1; }

if [ ! -s "$dir/ssl/cert.pem" ]; then
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 30 \
        -subj "/CN=localhost" -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" \
        -keyout "$dir/ssl/key.pem" -out "$dir/ssl/cert.pem" 2>/dev/null
fi

free_ports() {
    python3 - <<'PY'
import socket
held = []
for _ in range(2):
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    held.append(s)
print(" ".join(str(s.getsockname()[1]) for s in held))
PY
}
read -r plain_port tls_port < <(free_ports)

# The authorization server the oauth2 passdb asks; dovecot-down.sh stops it.
rm -f "$dir/oauth.port"
python3 "$(dirname "$0")/../oauth/auth-server.py" "$dir/oauth.port" >"$dir/oauth.log" 2>&1 &
echo $! >"$dir/oauth.pid"
for _ in $(seq 100); do
    [ -s "$dir/oauth.port" ] && break
    sleep 0.05
done
[ -s "$dir/oauth.port" ] || { echo "dovecot-up.sh: the authorization server did not start" >&2; exit 1; }
oauth_url="http://127.0.0.1:$(cat "$dir/oauth.port")"
cat >"$dir/dovecot-oauth2.conf.ext" <<OAUTH
introspection_mode = post
introspection_url = $oauth_url/introspect
force_introspection = yes
username_attribute = username
active_attribute = active
active_value = true
OAUTH

if [ "$(id -u)" -eq 0 ]; then
    # Dovecot never reads mail as root: as root, mail is read as nobody and its own processes
    # run as its unprivileged users. They must reach the mailboxes and sockets even when DIR
    # lies in a private directory, so those live in a directory of their own under /tmp,
    # reached from DIR through links (dovecot-down.sh removes it).
    internal_user=dovecot
    login_user=dovenull
    uid=$(id -u nobody)
    gid=$(id -g nobody)
    if [ ! -L "$dir/mail" ]; then
        shared=$(mktemp -d /tmp/nuv-dovecot.XXXXXX)
        chmod 0755 "$shared"
        ln -s "$shared/mail" "$dir/mail"
        ln -s "$shared/users" "$dir/users"
        ln -s "$shared/run" "$dir/run"
    fi
    shared=$(dirname "$(readlink "$dir/mail")")
    login_chroot=""
else
    internal_user=$(id -un)
    login_user=$(id -un)
    uid=$(id -u)
    gid=$(id -g)
    shared=$dir
    login_chroot="chroot ="
fi
mkdir -p "$shared/run" "$shared/state" "$shared/mail" "$shared/users"
chmod 0755 "$shared/users"

cat >"$dir/dovecot.conf" <<CONF
protocols = pop3
listen = 127.0.0.1, 127.0.0.2
base_dir = $shared/run
state_dir = $shared/state
instance_name = nuv-test-$plain_port
log_path = $dir/dovecot.log
info_log_path = $dir/dovecot.log
default_internal_user = $internal_user
default_internal_group = $(id -gn "$internal_user")
default_login_user = $login_user
first_valid_uid = $uid
last_valid_uid = $uid
first_valid_gid = $gid
last_valid_gid = $gid

ssl = yes
ssl_cert = <$dir/ssl/cert.pem
ssl_key = <$dir/ssl/key.pem
ssl_min_protocol = TLSv1.2
disable_plaintext_auth = no
auth_mechanisms = plain oauthbearer xoauth2
auth_failure_delay = 0
passdb {
  driver = passwd-file
  mechanisms = plain
  args = scheme=PLAIN username_format=%u $shared/users/%u
}
passdb {
  driver = oauth2
  mechanisms = oauthbearer xoauth2
  args = $dir/dovecot-oauth2.conf.ext
}
userdb {
  driver = static
  args = uid=$uid gid=$gid home=$shared/mail/%u
}
mail_location = maildir:$shared/mail/%u
mail_fsync = never
pop3_uidl_format = %08Xu%08Xv
# Tests read from the log how many messages each session fetched by TOP and by RETR.
pop3_logout_format = top=%t/%p, retr=%r/%b, del=%d/%m, size=%s

service pop3-login {
  $login_chroot
  inet_listener pop3 {
    address = 127.0.0.1, 127.0.0.2
    port = $plain_port
  }
  inet_listener pop3s {
    address = 127.0.0.1
    port = $tls_port
    ssl = yes
  }
}
local 127.0.0.2 {
  ssl = no
}
service anvil {
  $login_chroot
}
CONF

"$dovecot_bin" -c "$dir/dovecot.conf"

for _ in $(seq 100); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$plain_port") 2>/dev/null &&
       (exec 3<>"/dev/tcp/127.0.0.1/$tls_port") 2>/dev/null; then
        echo "export NUV_TEST_DOVECOT_HOST=127.0.0.1"
        echo "export NUV_TEST_DOVECOT_PORT=$plain_port"
        echo "export NUV_TEST_DOVECOT_TLS_PORT=$tls_port"
        echo "export NUV_TEST_DOVECOT_CA=$dir/ssl/cert.pem"
        echo "export NUV_TEST_DOVECOT_PLAIN_HOST=127.0.0.2"
        echo "export NUV_TEST_DOVECOT_DIR=$dir"
        echo "export NUV_TEST_OAUTH_URL=$oauth_url"
        exit 0
    fi
    sleep 0.1
done
echo "dovecot-up.sh: Dovecot did not start; see $dir/dovecot.log" >&2
exit 1
