#!/usr/bin/env bash
# The Debian package installed with apt as a user installs it, its command
# started as a menu starts it, and the package removed again. Skipped, with
# the reason, where this machine does not allow it.
#
# Usage: debian_package_apt.sh PACKAGE_FILE
# Exit status 77: skipped.
set -euo pipefail

deb=$(realpath "$1")
work=$(mktemp -d)
installed_here=
cleanup() {
    if [ -n "$installed_here" ]; then
        DEBIAN_FRONTEND=noninteractive apt-get purge -y -q vexor-video-converter >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
pass() { echo "PASS: $*"; }
skip() { echo "SKIP: $*"; exit 77; }

[ -f "$deb" ] || fail "no package $deb"

# Installing touches the whole machine: only as root, only where the
# package is not installed already (it is not ours to remove then), and only
# where apt needs nothing but this package, so no download and no other
# package changes.
if [ "$(id -u)" != 0 ]; then
    skip "installing with apt needs root"
fi
if dpkg-query -W -f='${Status}' vexor-video-converter 2>/dev/null | grep -q 'ok installed'; then
    skip "vexor-video-converter is installed on this machine already; it is left alone"
fi
# apt reads a local package as its own user.
cp "$deb" "$work/" && deb="$work/$(basename "$deb")"
chmod 755 "$work" && chmod 644 "$deb"
apt-get install --simulate -q "$deb" >"$work/simulate.log" 2>&1 || true
if [ "$(grep -c '^Inst ' "$work/simulate.log")" != 1 ] || ! grep -q '^Inst vexor-video-converter ' "$work/simulate.log"; then
    skip "apt would need other packages first: $(grep -E '^(Inst|E:)' "$work/simulate.log" | tr '\n' ' ')"
fi

installed_here=yes
DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o DPkg::Lock::Timeout=120 "$deb" >"$work/apt.log" 2>&1 \
    || fail "apt install failed: $(cat "$work/apt.log")"
[ "$(command -v vexor-video-converter)" = /usr/bin/vexor-video-converter ] \
    || fail "the command is not on PATH after the install"
pass "apt installs the package"

# The installed command, started from a home as a menu does; the offscreen
# platform needs no display.
home="$work/home"
mkdir "$home"
(cd "$home" && exec env HOME="$home" QT_QPA_PLATFORM=offscreen vexor-video-converter) >"$work/program.log" 2>&1 &
pid=$!
folder="$home/Videos/Vexor Video Converter"
for _ in $(seq 50); do
    [ "$(readlink "/proc/$pid/exe" || true)" = /usr/libexec/vexor-video-converter/vexor-video-converter ] && break
    sleep 0.1
done
cwd=$(readlink "/proc/$pid/cwd" || true)
link=$(readlink "$folder/ffmpeg" || true)
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
[ "$cwd" = "$folder" ] || fail "the installed program works in '$cwd': $(cat "$work/program.log")"
[ "$link" = /usr/libexec/vexor-video-converter/ffmpeg ] || fail "the work folder's ffmpeg leads to '$link'"
pass "the installed command starts the program in $folder, ffmpeg linking to the installed front"

DEBIAN_FRONTEND=noninteractive apt-get purge -y -q -o DPkg::Lock::Timeout=120 vexor-video-converter >"$work/apt.log" 2>&1 \
    || fail "apt purge failed: $(cat "$work/apt.log")"
installed_here=
[ ! -e /usr/bin/vexor-video-converter ] && [ ! -e /usr/libexec/vexor-video-converter ] \
    || fail "files are left after the removal"
pass "apt removes it again, leaving nothing behind"
