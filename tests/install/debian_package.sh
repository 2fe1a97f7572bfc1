#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: made by cpack from the build into the folder given,
# its control fields and file list as written out below, and lintian
# without errors. debian_package_apt.sh installs it where it may.
#
# Usage: debian_package.sh BUILD_DIR PACKAGE_FOLDER
set -euo pipefail

build=$(realpath "$1")
out=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
pass() { echo "PASS: $*"; }

rm -rf "$out"
mkdir -p "$out"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/cpack" >"$work/cpack.log" 2>&1 \
    || fail "cpack failed: $(cat "$work/cpack.log")"
deb="$out/vexor-video-converter_1.0_$(dpkg --print-architecture).deb"
mv "$work/cpack/$(basename "$deb")" "$deb" || fail "cpack made no $(basename "$deb"): $(ls "$work/cpack")"
[ -f "$deb" ] || fail "no $deb: $(ls "$work")"
pass "cpack made $(basename "$deb")"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package) $(field Version) $(field Section)" = "vexor-video-converter 1.0 video" ] \
    || fail "package $(field Package) $(field Version) $(field Section)"
depends=$(field Depends)
echo "    Depends: $depends"
for needed in 'libqt6widgets6 (>= 6' 'libqt6gui6 (>= 6' 'libqt6core6 (>= 6' 'qt6-qpa-plugins' 'ffmpeg' \
    'xterm | x-terminal-emulator' 'fonts-liberation | fonts-dejavu-extra'; do
    case ", $depends, " in
    *", $needed"*) ;;
    *) fail "Depends lacks $needed" ;;
    esac
done
pass "the package depends on Qt 6, its X11 plugin, FFmpeg, a terminal and a narrow font"
[ "$(field Recommends)" = "qt6-wayland" ] || fail "Recommends: $(field Recommends)"
pass "the package recommends Qt's Wayland support"

# Every file and link, with its mode and owner.
dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | sort -k3 >"$work/contents"
sort -k3 >"$work/expected" <<'LIST'
-rwxr-xr-x root/root ./usr/bin/vexor-video-converter
-rwxr-xr-x root/root ./usr/libexec/vexor-video-converter/vexor-video-converter
-rwxr-xr-x root/root ./usr/libexec/vexor-video-converter/ffmpeg
-rw-r--r-- root/root ./usr/share/applications/org.example.vexor.videoconverter.desktop
-rw-r--r-- root/root ./usr/share/doc/vexor-video-converter/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/vexor-video-converter/copyright
-rw-r--r-- root/root ./usr/share/doc/vexor-video-converter/screenshots/main-window.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/16x16/apps/org.example.vexor.videoconverter.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/22x22/apps/org.example.vexor.videoconverter.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/24x24/apps/org.example.vexor.videoconverter.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/32x32/apps/org.example.vexor.videoconverter.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/48x48/apps/org.example.vexor.videoconverter.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/64x64/apps/org.example.vexor.videoconverter.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/128x128/apps/org.example.vexor.videoconverter.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/256x256/apps/org.example.vexor.videoconverter.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/scalable/apps/org.example.vexor.videoconverter.svg
-rw-r--r-- root/root ./usr/share/man/man1/vexor-video-converter.1.gz
-rw-r--r-- root/root ./usr/share/metainfo/org.example.vexor.videoconverter.metainfo.xml
LIST
diff "$work/expected" "$work/contents" || fail "the file list differs (expected < > packaged)"
if dpkg-deb --contents "$deb" | awk '$1 ~ /^d/ && $1 != "drwxr-xr-x"' | grep .; then
    fail "folders that not everyone can read"
fi
pass "the file list is as written out"

echo "--- lintian $(basename "$deb")"
lintian --fail-on error "$deb" || fail "lintian found errors"
pass "lintian finds no error"

# The lintian run above, with its informational tags too: none of them is
# about hardening.
lintian -I "$deb" >"$work/lintian.log" 2>&1 || true
if grep hardening "$work/lintian.log"; then
    fail "lintian -I reports missing hardening"
fi
pass "lintian -I has no hardening tag"

# Every tag, down to the pedantic ones, is one of those written out here;
# a new one (an icon or a menu entry it finds fault with) fails the test.
lintian -I -E --pedantic --tag-display-limit 0 "$deb" 2>/dev/null | grep -v '^N:' | sort -u >"$work/tags" || true
grep -v -e '^I: vexor-video-converter: binary-has-unneeded-section .comment \[usr/libexec/vexor-video-converter/\(ffmpeg\|vexor-video-converter\)\]$' \
    "$work/tags" >"$work/new-tags" || true
[ ! -s "$work/new-tags" ] || fail "lintian has new tags: $(cat "$work/new-tags")"
pass "lintian, pedantic tags too, finds nothing but the .comment sections"

# The control-flow marks are asserted at link time (see CMakeLists.txt), so
# what they claim is checked here, on the unstripped programs in the build:
# every function that can be reached by an indirect branch begins with
# endbr64, the PLT's entries included. GCC leaves it out only of local
# functions whose address is never taken; the rest without it are the PLT's
# first stub, which only the PLT's own entries jump to, directly, and
# Debian's start files' _start, _init and _fini.
dpkg-deb --extract "$deb" "$work/root"
for binary in vexor-video-converter ffmpeg; do
    echo "--- hardening-check $binary"
    hardening-check "$work/root/usr/libexec/vexor-video-converter/$binary" || fail "hardening-check fails on $binary"
    built=$build/bin/$binary
    objdump -d --no-show-raw-insn "$built" | awk '
        /^[0-9a-f]+ <[^>]+>:$/ { name = substr($2, 2, length($2) - 3); first = 1; next }
        first && NF { first = 0; if ($2 != "endbr64") print name }' | sort -u >"$work/unmarked"
    nm --defined-only "$built" | awk '$2 == "t" { print $3 }' | sort -u >"$work/local"
    unmarked=$(comm -23 "$work/unmarked" "$work/local" | tr '\n' ' ')
    [ "$unmarked" = ".plt _fini _init _start " ] || fail "$binary: entries without endbr64: $unmarked"
done
pass "hardening-check passes on the program and the encoder front"

# The copyright file as Debian's machine-readable format has it, and the
# licence in it, in the package's metadata and beside the source.
copyright="$work/root/usr/share/doc/vexor-video-converter/copyright"
head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    || fail "the copyright file is not in the machine-readable format"
[ "$(sed -n 's/^License: //p' "$copyright" | sort -u)" = "GPL-3+" ] || fail "licence: $(grep ^License: "$copyright")"
grep -q '/usr/share/common-licenses/GPL-3' "$copyright" || fail "the copyright file does not point at the licence text"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$work/root/usr/share/metainfo/"*.metainfo.xml \
    || fail "the metadata names no project licence"
cmp -s "$(dirname "$0")/../../LICENSE" /usr/share/common-licenses/GPL-3 || fail "LICENSE is not the GPL version 3"
pass "GPL-3.0-or-later in the copyright file, the metadata and LICENSE"
