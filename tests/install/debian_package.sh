#!/usr/bin/env bash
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

# Every file and link, with its mode and owner.
dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | sort -k3 >"$work/contents"
sort -k3 >"$work/expected" <<'LIST'
-rwxr-xr-x root/root ./usr/bin/vexor-video-converter
-rwxr-xr-x root/root ./usr/libexec/vexor-video-converter/vexor-video-converter
-rwxr-xr-x root/root ./usr/libexec/vexor-video-converter/ffmpeg
-rw-r--r-- root/root ./usr/share/applications/vexor-video-converter.desktop
-rw-r--r-- root/root ./usr/share/doc/vexor-video-converter/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/vexor-video-converter/copyright
-rw-r--r-- root/root ./usr/share/icons/hicolor/16x16/apps/vexor-video-converter.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/22x22/apps/vexor-video-converter.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/24x24/apps/vexor-video-converter.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/32x32/apps/vexor-video-converter.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/48x48/apps/vexor-video-converter.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/64x64/apps/vexor-video-converter.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/128x128/apps/vexor-video-converter.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/256x256/apps/vexor-video-converter.png
-rw-r--r-- root/root ./usr/share/man/man1/vexor-video-converter.1.gz
-rw-r--r-- root/root ./usr/share/metainfo/org.example.vexor.VideoConverter.metainfo.xml
LIST
diff "$work/expected" "$work/contents" || fail "the file list differs (expected < > packaged)"
if dpkg-deb --contents "$deb" | awk '$1 ~ /^d/ && $1 != "drwxr-xr-x"' | grep .; then
    fail "folders that not everyone can read"
fi
pass "the file list is as written out"

echo "--- lintian $(basename "$deb")"
lintian --fail-on error "$deb" || fail "lintian found errors"
pass "lintian finds no error"
