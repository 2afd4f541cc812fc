#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Proves the README's two commands on a brand-new Debian 12 system: makes a minimal bookworm
# root with debootstrap (git and sudo only, and an ordinary user with passwordless sudo),
# clones the repository's committed work into it and runs, timed:
#   run    scripts/run as the user, on an Xvfb with a tray of this host, until the demo
#          mailbox has served one whole session, twice (the second ended by killing the
#          program); then checks that it installed none of the tests' services or compilers
#   user   scripts/test as the user, in the same root
#   root   scripts/test as root, in a root of its own unpacked anew
# Each command runs in its own PID and mount namespace, so the host's processes are not seen
# and everything it leaves running ends with it. Must run as root on a Debian host.
#
#   tools/fresh-root.sh [--dir DIR] [--cache DIR] [--stages run,user,root] [--mirror URL]
#                       [--run-timeout SECONDS] [--shared DIR] [REPO]
#
# REPO (default: the repository holding this script) is cloned with git, so only committed
# work is tested. --dir holds the roots and the logs (default /var/tmp/nuv-fresh); --cache
# keeps the debootstrapped root as a tarball there and reuses it on later runs. Exits 0 when
# every stage passed.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
dir=/var/tmp/nuv-fresh
cache=""
stages=run,user,root
mirror=http://deb.debian.org/debian
run_timeout=1800
shared=""
user=tester

usage() {
    sed -n '13,14p' "$0" >&2
    exit 2
}
while [ $# -gt 0 ]; do
    case $1 in
    --dir) dir=${2:?}; shift 2 ;;
    --cache) cache=${2:?}; shift 2 ;;
    --stages) stages=${2:?}; shift 2 ;;
    --mirror) mirror=${2:?}; shift 2 ;;
    --run-timeout) run_timeout=${2:?}; shift 2 ;;
    --shared) shared=${2:?}; shift 2 ;;
    -h | --help) usage ;;
    -*) usage ;;
    *) repo=$(cd "$1" && pwd); shift ;;
    esac
done
[ "$(id -u)" -eq 0 ] || { echo "fresh-root.sh: must run as root" >&2; exit 2; }
# The CI lays shared/ beside its clone: take the one beside the repository under test.
[ -n "$shared" ] || shared=$(cd "$repo/.." && pwd)/shared
[ -d "$shared" ] || { echo "fresh-root.sh: no shared directory at $shared" >&2; exit 2; }
dir=$(realpath -m "$dir")
case $dir/ in "$repo"/*) echo "fresh-root.sh: keep --dir outside the repository" >&2; exit 2 ;; esac
mkdir -p "$dir/logs"
logs=$dir/logs
summary=$logs/summary.txt
: >"$summary"

say() { echo "fresh-root: $*" | tee -a "$summary"; }

# Mount points under a directory, deepest first.
mounts_under() {
    awk -v d="$1" '$5 == d || index($5, d "/") == 1 {print $5}' /proc/self/mountinfo | sort -r
}
unmount_under() {
    local m
    for m in $(mounts_under "$1"); do
        umount "$m" 2>/dev/null || umount -l "$m"
    done
}

host_pids=()
namespace=""
# shellcheck disable=SC2317 # called by the trap
cleanup() {
    local pid r
    # unshare blocks SIGTERM while it waits; killed, it takes its whole namespace with it
    # (--kill-child).
    [ -z "$namespace" ] || kill -KILL "$namespace" 2>/dev/null || true
    for pid in "${host_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in $namespace "${host_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    for r in "$dir/user" "$dir/root"; do unmount_under "$r"; done
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# What a booted system has mounted; /tmp and /dev/shm are new and empty, as after a boot.
mount_system() {
    local r=$1
    mount -t proc proc "$r/proc"
    mount -t sysfs sysfs "$r/sys" 2>/dev/null || mount --rbind /sys "$r/sys"
    mount --bind /dev "$r/dev"
    mount --bind /dev/pts "$r/dev/pts"
    mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$r/dev/shm"
    mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$r/tmp"
    # systemd-tmpfiles makes these at boot on an installed system.
    install -d -m 1777 "$r/tmp/.X11-unix" "$r/tmp/.ICE-unix"
}

in_root() {
    local r=$1
    shift
    chroot "$r" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"
}

# The debootstrapped root with git and sudo, from the cache when it has one.
make_base() {
    local r=$1 tarball=${cache:+$cache/bookworm-minbase-git-sudo.tar.gz}
    if [ -n "$tarball" ] && [ -f "$tarball" ]; then
        say "unpacking the base root from $tarball"
        tar -C "$r" --numeric-owner -xpzf "$tarball"
        return
    fi
    command -v debootstrap >/dev/null || apt-get install -y -qq debootstrap >/dev/null
    say "debootstrap --variant=minbase bookworm $r $mirror"
    debootstrap --variant=minbase bookworm "$r" "$mirror" >"$logs/debootstrap.log" 2>&1 ||
        { tail -n 20 "$logs/debootstrap.log"; return 1; }
    # Services that packages start (invoke-rc.d) are refused here, and each refusal is
    # logged: on a real machine Debian's POP3 server package (dovecot) would start a
    # system-wide service, which is why scripts/run must not install it.
    cat >"$r/usr/sbin/policy-rc.d" <<'EOF'
#!/bin/sh
echo "$*" >>/var/log/policy-rc.d.log
exit 101
EOF
    chmod 755 "$r/usr/sbin/policy-rc.d"
    mount_system "$r"
    in_root "$r" apt-get update -qq
    in_root "$r" apt-get install -y -qq --no-install-recommends git sudo >"$logs/base-apt.log" 2>&1 ||
        { tail -n 20 "$logs/base-apt.log"; return 1; }
    # Nothing cached from this install: the scripts must fetch the package lists themselves.
    in_root "$r" apt-get clean
    rm -rf "$r"/var/lib/apt/lists/* "$r/var/log/policy-rc.d.log"
    unmount_under "$r"
    if [ -n "$tarball" ]; then
        mkdir -p "$cache"
        tar -C "$r" --numeric-owner -cpzf "$tarball.part" . && mv "$tarball.part" "$tarball"
        say "kept the base root in $tarball"
    fi
}

# A new root at DIR/NAME with the user, mounts and a clone in HOME of whoever runs there.
prepare_root() {
    local r=$1 home=$2 owner=$3
    [ -z "$(mounts_under "$r")" ] || { echo "fresh-root.sh: $r still has mounts" >&2; return 1; }
    rm -rf "$r"
    mkdir -p "$r"
    make_base "$r"
    cp /etc/resolv.conf "$r/etc/resolv.conf"
    printf '127.0.0.1\tlocalhost\n127.0.1.1\t%s\n::1\tlocalhost ip6-localhost ip6-loopback\n' \
        "$(hostname)" >"$r/etc/hosts"
    in_root "$r" useradd -m -s /bin/bash "$user"
    echo "$user ALL=(ALL) NOPASSWD:ALL" >"$r/etc/sudoers.d/$user"
    chmod 440 "$r/etc/sudoers.d/$user"
    mount_system "$r"
    # A login session's runtime directory, as pam_systemd makes it.
    uid=$(in_root "$r" id -u "$user")
    install -d -m 700 -o "$uid" -g "$uid" "$r/run/user/$uid"
    # --no-hardlinks: the clone is handed to the user, and must share no inode with REPO.
    # Every stage tests the commit that was REPO's HEAD at the start, however REPO moves on.
    git clone -q --no-hardlinks --no-checkout "$repo" "$r$home/nuv"
    git -C "$r$home/nuv" reset -q --hard "$commit"
    mkdir -p "$r$home/shared"
    mount --bind "$shared" "$r$home/shared"
    mount -o remount,bind,ro "$r$home/shared"
    say "root $r: $(git -C "$r$home/nuv" log -1 --format='%h %s' | cut -c1-100)"
    in_root "$r" chown -R "$owner:" "$home/nuv"
}

# Runs a script in the root as USER (or root), in new PID and mount namespaces, with the
# environment of a login: HOME, the Debian default PATH, a UTF-8 locale, the runtime dir.
# PRELUDE runs first as root outside the chroot, inside the namespaces; further arguments are
# variables to set (NAME=VALUE).
as_in_root() {
    local r=$1 who=$2 prelude=$3 script=$4 home path
    shift 4
    if [ "$who" = root ]; then
        home=/root path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
        set -- env -i HOME=$home USER=root LOGNAME=root PATH=$path SHELL=/bin/bash LANG=C.UTF-8 "$@"
    else
        home=/home/$who path=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games
        set -- runuser -u "$who" -- env -i HOME="$home" USER="$who" LOGNAME="$who" PATH=$path \
            SHELL=/bin/bash LANG=C.UTF-8 XDG_RUNTIME_DIR="/run/user/$uid" "$@"
    fi
    # In the background, so that a signal to this script is handled at once, not at its end.
    # The namespace's first process stays a bash that waits, and so reaps orphans as an init
    # does: a program whose parent ended before it does not linger as a zombie.
    # shellcheck disable=SC2016 # expanded by the inner bash
    unshare --pid --fork --kill-child --mount --mount-proc="$r/proc" \
        bash -c "$prelude"' && { chroot "$0" "$@" & wait "$!"; }' "$r" "$@" bash -c "$script" </dev/null &
    namespace=$!
    local status=0
    wait "$namespace" || status=$?
    namespace=""
    return "$status"
}

# Inside the root: starts scripts/run, waits until the demo mailbox logs a closed session,
# stops the program and checks that it and the demo mailbox are gone. Twice: the first run
# installs, builds and is ended by SIGTERM; the second, which the README says starts the demo
# again, ends by a SIGKILL to the program, which the demo mailbox must not outlive.
read -r -d '' run_script <<'EOF' || true
cd ~/nuv
log=build/demo/demo-mailbox.log
# Live processes of the program or the demo mailbox (a zombie has ended: it is not counted).
others() {
    local p
    for p in /proc/[0-9]*; do
        grep -q '^State:.Z' "$p/status" 2>/dev/null || cat "$p/comm" 2>/dev/null
    done | grep -E '^(nuv|nuv-demo-mailbo)$' || true
}
once() {
    local name=$1 stop=$2 start run seen="" status=0 p left
    rm -f "$log"
    start=$(date +%s)
    scripts/run &
    run=$!
    while kill -0 "$run" 2>/dev/null && [ $(($(date +%s) - start)) -lt "$FRESH_RUN_TIMEOUT" ]; do
        if [ -f "$log" ] && grep -Eq 'session [0-9]+ closed' "$log"; then seen=$(($(date +%s) - start)); break; fi
        sleep 1
    done
    sleep 2
    if ! kill -0 "$run" 2>/dev/null; then
        wait "$run" || status=$?
        echo "fresh-root: RESULT $name scripts/run ended by itself with status $status after $(($(date +%s) - start)) s"
        return 1
    fi
    if [ "$stop" = term ]; then
        kill -TERM "$run"
    else
        for p in /proc/[0-9]*; do [ "$(cat "$p/comm" 2>/dev/null)" != nuv ] || kill -KILL "${p#/proc/}"; done
    fi
    wait "$run" || status=$?
    sleep 2
    left=$(others)
    echo "fresh-root: $name demo mailbox log:"; sed 's/^/    /' "$log" 2>/dev/null
    [ -n "$seen" ] || { echo "fresh-root: RESULT $name: no whole demo session within $FRESH_RUN_TIMEOUT s"; return 1; }
    echo "fresh-root: $name scripts/run ended with status $status after SIG${stop^^} to $([ "$stop" = term ] && echo it || echo nuv)"
    [ -z "$left" ] || { echo "fresh-root: RESULT $name: still running after scripts/run ended: $left"; return 1; }
    echo "fresh-root: RESULT $name: demo session closed $seen s after scripts/run started"
}
once first term && once second kill
EOF

read -r -d '' test_script <<'EOF' || true
cd ~/nuv
scripts/test
EOF

# Packages that belong to the tests only: none of them may come with scripts/run.
test_only='^(dovecot-.*|pulseaudio|xvfb|clang|clang-[0-9]+|libclang-rt-.*)$'

failed=0
stage_run() {
    local r=$dir/user display sock t0 status=0
    command -v Xvfb >/dev/null || apt-get install -y -qq xvfb >/dev/null
    # The user's desktop: an Xvfb of this host (with a tray when trayer is here), whose
    # socket is bound into the namespace of the run.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$logs/run-display" \
        </dev/null >"$logs/run-xvfb.log" 2>&1 &
    host_pids+=($!)
    for _ in $(seq 100); do [ -s "$logs/run-display" ] && break; sleep 0.1; done
    display=$(cat "$logs/run-display")
    [ -n "$display" ] || { say "FAIL run: the host's Xvfb did not start"; failed=1; return; }
    if command -v trayer >/dev/null; then
        DISPLAY=:$display trayer --edge top --align right --widthtype pixel --width 160 \
            --height 32 --heighttype pixel --transparent false </dev/null >"$logs/run-trayer.log" 2>&1 &
        host_pids+=($!)
    fi
    sock=/tmp/.X11-unix/X$display
    say "run: scripts/run as $user on the host's display :$display"
    t0=$(date +%s)
    as_in_root "$r" "$user" "touch '$r$sock' && mount --bind '$sock' '$r$sock'" \
        "$run_script" DISPLAY=":$display" FRESH_RUN_TIMEOUT="$run_timeout" >"$logs/run.log" 2>&1 || status=$?
    rm -f "$r$sock"
    grep -E '^fresh-root: (RESULT|[a-z]+ scripts/run ended)' "$logs/run.log" |
        sed 's/^fresh-root: \(RESULT \)\?/run: /' | tee -a "$summary"
    say "run: wall time $(($(date +%s) - t0)) s, status $status"
    local extra refused
    # shellcheck disable=SC2016 # dpkg-query's own fields
    extra=$(in_root "$r" dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' |
        awk '$1 == "ii" {print $2}' | grep -E "$test_only" || true)
    refused=$(cat "$r/var/log/policy-rc.d.log" 2>/dev/null || true)
    say "run: services apt wanted to start: ${refused:-none}"
    if [ -n "$extra" ]; then
        say "FAIL run: scripts/run installed test-only packages: $(echo "$extra" | tr '\n' ' ')"
        status=1
    fi
    if [ "$status" -ne 0 ]; then
        say "FAIL run (log: $logs/run.log)"
        tail -n 40 "$logs/run.log"
        failed=1
    else
        say "PASS run"
    fi
    local pid
    for pid in "${host_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    host_pids=()
}

stage_test() {
    local name=$1 r=$2 who=$3 t0 status=0
    say "$name: scripts/test as $who"
    t0=$(date +%s)
    as_in_root "$r" "$who" true "$test_script" >"$logs/test-$name.log" 2>&1 || status=$?
    say "$name: wall time $(($(date +%s) - t0)) s, status $status"
    if [ "$status" -eq 0 ]; then
        say "PASS $name"
        tail -n 8 "$logs/test-$name.log"
    else
        say "FAIL $name (log: $logs/test-$name.log)"
        tail -n 60 "$logs/test-$name.log"
        failed=1
    fi
}

# All in one function, read whole before it runs: editing this file during a run is safe.
main() {
    commit=$(git -C "$repo" rev-parse HEAD)
    say "testing $repo (${commit:0:7}), logs in $logs"
    case ,$stages, in *,run,* | *,user,*)
        prepare_root "$dir/user" "/home/$user" "$user"
        case ,$stages, in *,run,*) stage_run ;; esac
        case ,$stages, in *,user,*) stage_test user "$dir/user" "$user" ;; esac
        unmount_under "$dir/user"
        ;;
    esac
    case ,$stages, in *,root,*)
        prepare_root "$dir/root" /root root
        stage_test root "$dir/root" root
        unmount_under "$dir/root"
        ;;
    esac
    exit "$failed"
}
main
