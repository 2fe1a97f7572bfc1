#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package installed with apt as a user installs it, its command
# started as a menu starts it and converting a video, on an X server of the
# test's own; then purged, with what stays in the home written out (the
# work folder, its output.avi and its ffmpeg link, leading nowhere now);
# then installed again, when the next start converts through that link;
# and purged once more. Skipped, with the reason, where this machine does
# not allow it.
#
# Usage: debian_package_apt.sh PACKAGE_FILE
# Exit status 77: skipped.
set -euo pipefail

deb=$(realpath "$1")
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
# An X server of the test's own, $work, fail and pass; its cleanup ends what
# the test started and removes $work.
. "$source_dir/tests/x11/xsession.sh"
installed_here=
purge() {
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -q -o DPkg::Lock::Timeout=120 vexor-video-converter \
        >"$work/apt.log" 2>&1
}
apt_cleanup() {
    if [ -n "$installed_here" ]; then
        purge || true
    fi
}
trap 'status=$?; apt_cleanup; (exit $status); cleanup' EXIT
skip() { echo "SKIP: $*"; exit 77; }

[ -f "$deb" ] || fail "no package $deb"

# Installing touches the whole machine: only as root, only where the
# package is not installed already (it is not ours to remove then), and only
# where apt needs nothing but this package, so no download and no other
# package changes.
if [ "$(id -u)" != 0 ]; then
    skip "installing with apt needs root"
fi
# Another test run on this machine (a second clone's ./test) installs and
# purges the same package: the two take turns, the lock held to the end.
exec 9>/run/lock/vexor-video-converter-package-test.lock
flock -w 200 9 || skip "another test run has held the package test for 200 s"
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

apt_install() {
    installed_here=yes
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o DPkg::Lock::Timeout=120 "$deb" >"$work/apt.log" 2>&1 \
        || fail "apt install failed: $(cat "$work/apt.log")"
    [ "$(command -v vexor-video-converter)" = /usr/bin/vexor-video-converter ] \
        || fail "the command is not on PATH after the install"
}
apt_install
pass "apt installs the package"

# A home of a user who has never run the program, and a video outside it.
home="$work/home"
mkdir "$home"
folder="$home/Videos/Vexor Video Converter"
front=/usr/libexec/vexor-video-converter/ffmpeg
video="$work/clip.mp4"
ffmpeg -hide_banner -loglevel error -f lavfi -i testsrc2=size=640x480:rate=25:duration=2 \
    -f lavfi -i sine=frequency=440:duration=2 -pix_fmt yuv420p -c:v libx264 -c:a aac "$video"

# The installed command, started from the home as a menu starts it, with the
# video as Open With hands it over; Convert Video converts it, and the
# encoder started through the work folder's ffmpeg is waited for.
convert_with_installed_command() {
    (cd "$home" && exec env -u XDG_CONFIG_HOME -u XDG_STATE_HOME HOME="$home" vexor-video-converter "$video") \
        >"$work/program.log" 2>&1 &
    program_pid=$!
    pids+=("$program_pid")
    eventually "has_window 'Vexor Video Converter'" || fail "the main window did not appear: $(cat "$work/program.log")"
    window=$(window_named 'Vexor Video Converter')
    [ "$(readlink "/proc/$program_pid/exe")" = /usr/libexec/vexor-video-converter/vexor-video-converter ] \
        || fail "process $program_pid is not the installed program"
    [ "$(readlink "/proc/$program_pid/cwd")" = "$folder" ] \
        || fail "the installed program works in $(readlink "/proc/$program_pid/cwd")"
    point_in "$window" 312 116 && xdotool click 1                   # Convert Video
    eventually 'pgrep -f "^$folder/ffmpeg" >/dev/null' || fail "the encoder did not start: $(cat "$work/program.log")"
    EVENTUALLY_SECONDS=60 eventually '! pgrep -f "^$folder/ffmpeg" >/dev/null' || fail "FFmpeg did not finish"
    point_in "$window" 452 5 && xdotool click 1                     # the close cross
    eventually '! running "$program_pid"' || fail "the close cross did not end the program"
    format=$(handheld_format "$folder/output.avi")
    [ "$format" = "$HANDHELD_FORMAT" ] || fail "output.avi is $format, not $HANDHELD_FORMAT"
}

start_x
convert_with_installed_command
[ "$(readlink "$folder/ffmpeg")" = "$front" ] || fail "the work folder's ffmpeg leads to '$(readlink "$folder/ffmpeg")'"
pass "the installed command converts in $folder, its ffmpeg a link to the installed front"

purge || fail "apt purge failed: $(cat "$work/apt.log")"
installed_here=
[ ! -e /usr/bin/vexor-video-converter ] && [ ! -e /usr/libexec/vexor-video-converter ] \
    || fail "files of the package are left after the purge"
# What stays is the user's: the work folder with the converted video and the
# link, which leads nowhere now; nothing else, anywhere in the home.
(cd "$home" && find . -mindepth 1 -printf '%y %p\n' | sort) >"$work/left"
cat >"$work/expected-left" <<'LIST'
d ./Videos
d ./Videos/Vexor Video Converter
f ./Videos/Vexor Video Converter/output.avi
l ./Videos/Vexor Video Converter/ffmpeg
LIST
diff "$work/expected-left" "$work/left" || fail "the home holds other than written out (expected < > left)"
[ "$(readlink "$folder/ffmpeg")" = "$front" ] && [ ! -e "$folder/ffmpeg" ] \
    || fail "the link left leads to '$(readlink "$folder/ffmpeg")', which is there"
pass "apt purges it; the home keeps output.avi and the work folder's link, leading nowhere"

# Installed again, the next start finds the link leading to the front again
# and converts through it; the old output.avi is put aside, as the front
# would ask before replacing it.
mv "$folder/output.avi" "$work/first-output.avi"
apt_install
convert_with_installed_command
[ "$(readlink "$folder/ffmpeg")" = "$front" ] && [ -x "$folder/ffmpeg" ] \
    || fail "after the reinstall the work folder's ffmpeg leads to '$(readlink "$folder/ffmpeg")'"
pass "installed again, the next start converts through the same link"

purge || fail "apt purge failed: $(cat "$work/apt.log")"
installed_here=
pass "apt purges it again"
