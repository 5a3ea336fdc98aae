#!/usr/bin/env bash
# The match server's Debian package: its control fields (no SDL among its
# dependencies: the server has no window and no sound), its files, its
# systemd unit (valid, and sandboxed: systemd's own exposure rating at most
# 2.0, "OK"), and the unpacked program serving on the loopback until SIGTERM.
# Usage: server-package-test.sh PACKAGE.deb
set -euo pipefail
deb=$1
source "$(dirname "$0")/deb-checks.sh"

[ "$(field Package)" = quellor-server ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = 1.2 ] || fail "Version is '$(field Version)'"
[ "$(field Section)" = net ] || fail "Section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
case $(field Description) in
    *"match server"*room*) ;;
    *) fail "Description lacks its summary or long text: $(field Description)" ;;
esac
depends=$(field Depends)
for library in libenet7 libwebsockets17 libc6; do
    case ", $depends," in
        *", $library "* | *", $library,"*) ;;
        *) fail "Depends lacks $library: $depends" ;;
    esac
done
case $depends in
    *sdl* | *SDL*) fail "the server depends on SDL: $depends" ;;
esac

has usr/bin/quellor-server -rwxr-xr-x
has lib/systemd/system/quellor-server.service
has usr/share/man/man6/quellor-server.6.gz
has usr/share/doc/quellor-server/copyright
has usr/share/doc/quellor-server/changelog.gz
if grep -Eq '\./usr/(games/quellor|libexec|share/games)( |/|$)' <<<"$listing"; then
    fail "the server's package holds the game's files"
fi

scratch=$(mktemp -d)
server_pid=""
cleanup() {
    if [ -n "$server_pid" ]; then kill -9 "$server_pid" 2>/dev/null || true; fi
    rm -rf "$scratch"
}
trap cleanup EXIT
dpkg-deb --extract "$deb" "$scratch/root"
server=$scratch/root/usr/bin/quellor-server

# The unit as installed, aimed at the unpacked program (systemd checks that
# the program exists).
unit=$scratch/quellor-server.service
sed "s|/usr/bin/quellor-server|$server|" "$scratch/root/lib/systemd/system/quellor-server.service" >"$unit"
if command -v systemd-analyze >/dev/null; then
    systemd-analyze verify --man=no "$unit" >"$scratch/verify" 2>&1 ||
        fail "systemd-analyze verify: $(cat "$scratch/verify")"
    systemd-analyze security --offline=yes --threshold=20 "$unit" >"$scratch/security" 2>&1 ||
        fail "the unit's exposure is above 2.0: $(tail -n 3 "$scratch/security")"
    for setting in DynamicUser=yes CapabilityBoundingSet= NoNewPrivileges=yes ProtectSystem=strict \
        PrivateTmp=yes "RestrictAddressFamilies=AF_INET AF_INET6 AF_UNIX" MemoryMax=; do
        grep -q "^$setting" "$unit" || fail "the unit lacks $setting"
    done
else
    fail "systemd-analyze is not installed"
fi
man -l "$scratch/root/usr/share/man/man6/quellor-server.6.gz" >/dev/null 2>"$scratch/man" &&
    ! grep -q . "$scratch/man" || fail "the manual page: $(cat "$scratch/man")"

# The unpacked server serves on a free port (0: it picks one and names it)
# until SIGTERM, then ends with 0.
timeout -k 5 60 "$server" --port 0 >"$scratch/out" 2>&1 &
server_pid=$!
deadline=$((SECONDS + 20))
until grep -q 'listening on UDP port [1-9]' "$scratch/out" 2>/dev/null; do
    kill -0 "$server_pid" 2>/dev/null || break
    [ $SECONDS -lt $deadline ] || break
    sleep 0.1
done
grep -q 'listening on UDP port [1-9]' "$scratch/out" ||
    fail "the server did not say it listens: $(cat "$scratch/out")"
kill -TERM "$server_pid" 2>/dev/null || true
status=0
wait "$server_pid" || status=$?
server_pid=""
[ "$status" -eq 0 ] || fail "the server ended with status $status after SIGTERM: $(cat "$scratch/out")"

end_checks "server package"
