#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program as an install leaves it: installed into a prefix of its own
# (with a space in it), the menu entry and the software-centre metadata
# checked by their validators, the icon at every size and as SVG, all named
# after one id, and the command on PATH started from the home folder as a
# menu starts it, on an X server of the test's own. It makes the work folder among the videos and starts the
# program inside it; a whole conversion through the windows, with the real
# FFmpeg, leaves a valid output.avi there; started again it reuses the folder
# and keeps what is in it. Then the awkward homes: a user's own ffmpeg, a
# link left by an older install, a foreign link, no videos folder set, a
# start folder holding FFmpeg itself, a file where the folder should be, a
# home that cannot be written.
#
# Usage: installed_program.sh BUILD_DIR SCREENSHOT_FOLDER
set -euo pipefail

build=$(realpath "$1")
shots=$2
mkdir -p "$shots"
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

. "$source_dir/tests/x11/xsession.sh"
# Others than root must reach the install for the read-only home below.
chmod 755 "$work"

prefix="$work/install prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "the install failed: $(cat "$work/install.log")"
command="$prefix/bin/vexor-video-converter"
private="$prefix/libexec/vexor-video-converter"
for file in "$command" "$private/vexor-video-converter" "$private/ffmpeg"; do
    [ -f "$file" ] && [ -x "$file" ] || fail "not installed as a program: $file"
done
pass "the command, the program and the encoder front are installed"

# One reverse-DNS id names the menu entry, the icon and the metadata, and
# the metadata names the entry it launches: software centres find the entry
# by the metadata's id.
id=org.example.vexor.videoconverter
desktop="$prefix/share/applications/$id.desktop"
metainfo="$prefix/share/metainfo/$id.metainfo.xml"
echo "--- desktop-file-validate $desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate found faults"
[ -z "$(desktop-file-validate "$desktop")" ] || fail "desktop-file-validate has hints: $(desktop-file-validate "$desktop")"
grep -qx 'Categories=AudioVideo;Video;AudioVideoEditing;' "$desktop" || fail "the menu categories are wrong"
grep -qx 'Exec=vexor-video-converter %f' "$desktop" || fail "the menu entry does not start the command on PATH"
grep -qx "Icon=$id" "$desktop" || fail "the menu entry's icon is $(grep ^Icon= "$desktop")"
for type in video/mp4 video/x-msvideo video/x-matroska video/webm video/mpeg video/quicktime; do
    grep -q "^MimeType=.*$type;" "$desktop" || fail "the menu entry does not offer to open $type"
done
echo "--- appstreamcli validate --no-net --pedantic $metainfo"
appstreamcli validate --no-net --pedantic "$metainfo" >"$work/appstream.log" 2>&1 || true
cat "$work/appstream.log"
grep -qx '✔ Validation was successful.' "$work/appstream.log" || fail "appstreamcli has remarks even among the pedantic ones"
grep -q "<id>$id</id>" "$metainfo" || fail "the metadata's id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" \
    || fail "the metadata launches $(grep launchable "$metainfo")"
grep -q '<release version="1.0" date="2026-12-15"' "$metainfo" || fail "the release is missing"
grep -q '<screenshot type="default">' "$metainfo" || fail "the screenshot is missing"
[ -z "$(ls "$prefix/share/applications" "$prefix/share/metainfo" | grep -v -e "^$id\." -e ':$' -e '^$')" ] \
    || fail "files named otherwise: $(ls "$prefix/share/applications" "$prefix/share/metainfo")"
pass "the menu entry and the metadata are named after $id and pass their validators"

icons="$prefix/share/icons/hicolor"
for size in 16 22 24 32 48 64 128 256; do
    icon="$icons/${size}x${size}/apps/$id.png"
    [ -f "$icon" ] || fail "no ${size}px icon"
    [ "$(identify -format '%w %h %[channels]' "$icon")" = "$size $size srgba" ] \
        || fail "the ${size}px icon is $(identify -format '%w %h %[channels]' "$icon")"
done
[ "$(compare -metric AE "$icons/32x32/apps/$id.png" "$source_dir/assets/icon.png" null: 2>&1)" = 0 ] \
    || fail "the 32px icon differs from the window's icon"
# The SVG, drawn by the library the desktop draws icons with, is the
# painted PNG but for the anti-aliased edges: under 2 % of the pixels
# differ by more than a few per cent.
svg="$icons/scalable/apps/$id.svg"
[ -f "$svg" ] || fail "no scalable icon"
for size in 48 256; do
    rsvg-convert -w "$size" -h "$size" "$svg" -o "$work/svg-$size.png" || fail "rsvg-convert cannot draw $svg"
    differing=$(compare -metric AE -fuzz 4% "$work/svg-$size.png" "$icons/${size}x${size}/apps/$id.png" null: 2>&1) || true
    [ "$differing" -lt $((size * size / 50)) ] || fail "at $size px the SVG differs from the PNG in $differing pixels"
done
pass "the icon is there at 16, 22, 24, 32, 48, 64, 128 and 256 pixels, and as an SVG that draws as the PNGs"

start_x

# Starts the installed command from the folder given (by default the home
# folder, as a menu does), with the home given and nothing else of the test's
# environment.
start_command() {
    local home=$1 from=${2:-$1}
    (cd "$from" && exec env -u XDG_CONFIG_HOME HOME="$home" "$command" "${@:3}") >"$work/program.log" 2>&1 &
    program_pid=$!
    pids+=("$program_pid")
    eventually "has_window 'Vexor Video Converter'" || fail "the main window did not appear: $(cat "$work/program.log")"
    window=$(window_named 'Vexor Video Converter')
}

# The program itself, not a shell, runs in the folder given.
runs_in() {
    [ "$(readlink "/proc/$program_pid/exe")" = "$(realpath "$private/vexor-video-converter")" ] \
        || fail "process $program_pid is $(readlink "/proc/$program_pid/exe"), not the program"
    [ "$(readlink "/proc/$program_pid/cwd")" = "$1" ] \
        || fail "the program works in $(readlink "/proc/$program_pid/cwd"), not in $1"
}

close_program() {
    point_in "$window" 452 5 && xdotool click 1
    eventually '! running "$program_pid"' || fail "the close cross did not end the program"
    ended_cleanly
}

# Convert Video, then the front in the work folder is waited for until it
# has started and ended.
convert_and_wait() {
    point_in "$window" 312 116 && xdotool click 1
    eventually 'pgrep -f "^$folder/ffmpeg" >/dev/null' || fail "the encoder did not start: $(cat "$work/program.log")"
    EVENTUALLY_SECONDS=60 eventually '! pgrep -f "^$folder/ffmpeg" >/dev/null' || fail "FFmpeg did not finish"
}

links_to_front() {
    [ -L "$1" ] && [ "$(readlink "$1")" = "$(realpath "$private/ffmpeg")" ]
}

# A home whose videos folder is set, as the desktop sets it, to a folder
# with a space in its name.
home="$work/home of a user"
films="$home/My Films"
mkdir -p "$home/.config" "$films"
printf 'XDG_VIDEOS_DIR="$HOME/My Films"\n' >"$home/.config/user-dirs.dirs"
video="$films/holiday clip.mp4"
ffmpeg -hide_banner -loglevel error -f lavfi -i testsrc2=size=640x480:rate=25:duration=3 \
    -f lavfi -i sine=frequency=440:duration=3 -pix_fmt yuv420p -c:v libx264 -c:a aac "$video"
folder="$films/Vexor Video Converter"

start_command "$home"
runs_in "$folder"
links_to_front "$folder/ffmpeg" || fail "the work folder's ffmpeg is not a link to the front: $(ls -la "$folder")"
pass "started from the home folder, the program works in $folder"

point_in "$window" 152 116 && xdotool click 1                       # Open Video
choose_in_file_dialog "$window" "$video"
point_in "$window" 224 116 && xdotool click 1                       # Video Settings
eventually "has_window 'Video Settings'" || fail "the settings dialog did not open"
point_in "$(window_named 'Video Settings')" 250 176 && xdotool click 1  # Use Settings
eventually "! has_window 'Video Settings'" || fail "the settings dialog did not close"
convert_and_wait
import -window root "$shots/installed-conversion.png"
close_program

format=$(handheld_format "$folder/output.avi")
[ "$format" = "$HANDHELD_FORMAT" ] || fail "output.avi is $format, not $HANDHELD_FORMAT"
pass "a conversion through the windows leaves a valid output.avi in the work folder"

echo "my notes" >"$folder/notes.txt"
before=$(cd "$folder" && ls -li --time-style=full-iso ffmpeg output.avi notes.txt && md5sum output.avi notes.txt)
start_command "$home"
runs_in "$folder"
[ "$(cd "$folder" && ls -li --time-style=full-iso ffmpeg output.avi notes.txt && md5sum output.avi notes.txt)" = "$before" ] \
    || fail "the second start changed the work folder: $(ls -la "$folder")"
close_program
pass "started again, it reuses the work folder and keeps what is in it"

# Open With: a file manager starts the command with the video, here named
# relative to the folder it lies in; Convert converts it without Open Video.
mv "$folder/output.avi" "$work/first-output.avi"
start_command "$home" "$films" "holiday clip.mp4"
runs_in "$folder"
convert_and_wait
close_program
format=$(handheld_format "$folder/output.avi")
[ "$format" = "$HANDHELD_FORMAT" ] || fail "Open With: output.avi is $format, not $HANDHELD_FORMAT"
[ "$(ffprobe -v error -show_entries format=duration -of default=nw=1:nk=1 "$folder/output.avi" | cut -c1)" = 3 ] \
    || fail "Open With: output.avi is not the 3-second video"
pass "started with a video, as Open With does, Convert converts that video"

# Anything but one existing file starts the program with nothing chosen.
ignores() {
    local reason=$1
    shift
    start_command "$home" "$home" "$@"
    close_program
    grep -q "^vexor-video-converter: ignored .*: $reason" "$work/program.log" \
        || fail "started with $*: no word on the standard error: $(cat "$work/program.log")"
}
ignores "not a file" "$films"
ignores "no such file" "$films/gone.mp4"
ignores "only one video can be opened at a time" "$video" "$video"
pass "a folder, a missing file or two files are ignored, with a line on the standard error"

# Each awkward home starts from nothing but what its row lays down.
fresh_home() {
    home="$work/$1"
    mkdir -p "$home"
    folder="$home/Videos/Vexor Video Converter"
}

fresh_home "no videos folder set"
start_command "$home"
runs_in "$folder"
links_to_front "$folder/ffmpeg" || fail "no link in $folder: $(ls -la "$folder")"
close_program
pass "with no videos folder set, it works in ~/Videos/Vexor Video Converter"

fresh_home "user's own encoder"
mkdir -p "$folder"
printf '#!/bin/sh\necho my own encoder\n' >"$folder/ffmpeg" && chmod +x "$folder/ffmpeg"
start_command "$home"
runs_in "$folder"
[ ! -L "$folder/ffmpeg" ] && [ "$(cat "$folder/ffmpeg")" = "$(printf '#!/bin/sh\necho my own encoder')" ] \
    || fail "the user's own ffmpeg was replaced"
close_program
pass "an ffmpeg the user put into the work folder is kept"

fresh_home "older install"
mkdir -p "$folder"
ln -s "/opt/gone prefix/libexec/vexor-video-converter/ffmpeg" "$folder/ffmpeg"
start_command "$home"
runs_in "$folder"
links_to_front "$folder/ffmpeg" || fail "the old link was not renewed: $(ls -la "$folder")"
close_program
pass "a link left by an older install is renewed to this install's front"

fresh_home "foreign link"
mkdir -p "$folder"
ln -s "/opt/someone else's/ffmpeg" "$folder/ffmpeg"
start_command "$home"
runs_in "$folder"
[ "$(readlink "$folder/ffmpeg")" = "/opt/someone else's/ffmpeg" ] || fail "a link that is not ours was replaced"
grep -q "kept $folder/ffmpeg, which leads to /opt/someone else's/ffmpeg, not to a program" "$work/program.log" \
    || fail "no word about the broken link kept: $(cat "$work/program.log")"
close_program
pass "a link of someone else's is kept, with a word on the standard error"

fresh_home "portable folder"
portable="$home/portable folder"
mkdir -p "$portable"
ln -s "$build/bin/ffmpeg" "$portable/ffmpeg"
start_command "$home" "$portable"
runs_in "$portable"
[ ! -e "$home/Videos" ] || fail "started from a folder with an encoder, it still made $home/Videos"
close_program
pass "started from a folder that holds an ffmpeg, it works there and makes nothing"

# FFmpeg itself in the start folder, as a downloaded build or /usr/bin holds
# it, refuses the classic options: the program works among the videos with
# the front, which the environment tells to run that FFmpeg, and converts.
fresh_home "start folder with FFmpeg itself"
start_folder="$home/downloaded ffmpeg"
mkdir -p "$start_folder"
cp /usr/bin/ffmpeg "$start_folder/ffmpeg"
start_command "$home" "$start_folder" "$video"
runs_in "$folder"
links_to_front "$folder/ffmpeg" || fail "no link to the front in $folder: $(ls -la "$folder")"
tr '\0' '\n' <"/proc/$program_pid/environ" | grep -qxF "VEXOR_FFMPEG=$start_folder/ffmpeg" \
    || fail "the program was not told to use $start_folder/ffmpeg: $(tr '\0' '\n' <"/proc/$program_pid/environ" | grep VEXOR)"
convert_and_wait
close_program
format=$(handheld_format "$folder/output.avi")
[ "$format" = "$HANDHELD_FORMAT" ] || fail "with FFmpeg itself in the start folder, output.avi is $format"
[ ! -e "$start_folder/output.avi" ] || fail "output.avi was written beside the start folder's FFmpeg"
pass "started beside FFmpeg itself, it converts through the front, which runs that FFmpeg"

# Only a program named ffmpeg makes the start folder a work folder: a folder
# or a plain file of that name is no encoder, and the program works among
# the videos as from anywhere else.
for not_an_encoder in "folder" "plain file"; do
    fresh_home "start folder with an ffmpeg $not_an_encoder"
    start_folder="$home/start folder"
    mkdir -p "$start_folder"
    if [ "$not_an_encoder" = folder ]; then
        mkdir "$start_folder/ffmpeg"
    else
        printf '#!/bin/sh\n' >"$start_folder/ffmpeg" && chmod 644 "$start_folder/ffmpeg"
    fi
    start_command "$home" "$start_folder"
    runs_in "$folder"
    links_to_front "$folder/ffmpeg" || fail "no link in $folder: $(ls -la "$folder")"
    close_program
    pass "an ffmpeg $not_an_encoder in the start folder is no encoder: it works in $folder"
done

# The failures end before any window, so they run without a display: the
# message goes to the standard error only.
fails_with() {
    local expected=$1
    shift
    local status=0
    (cd / && exec env -u DISPLAY LC_ALL=C "$@") >"$work/failure.log" 2>&1 || status=$?
    [ "$status" = 1 ] || fail "ended with status $status, not 1: $(cat "$work/failure.log")"
    [ "$(cat "$work/failure.log")" = "$expected" ] || fail "said: $(cat "$work/failure.log")"
    echo "    $expected"
}

fresh_home "file for a folder"
echo "not a folder" >"$home/Videos"
fails_with "vexor-video-converter: cannot make the folder for converted videos, $folder: cannot create directory '$home/Videos': Not a directory" \
    env HOME="$home" "$command"
pass "a file where the folder should be: a clear message"

fresh_home "read-only home"
chmod 555 "$home"
if [ "$(id -u)" = 0 ]; then
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
else
    as_user=()
fi
fails_with "vexor-video-converter: cannot make the folder for converted videos, $folder: cannot create directory '$home/Videos': Permission denied" \
    "${as_user[@]}" env HOME="$home" "$command"
chmod 755 "$home"
pass "a home that cannot be written: a clear message"

fails_with "vexor-video-converter: HOME is not set, so there is no home folder to work in." \
    env -u HOME "$command"
pass "no HOME: a clear message"

# Started from a menu nobody reads the standard error: the message is shown
# in a window, by the first of zenity, kdialog and xmessage the command
# finds. Each that is installed is checked alone, on a PATH that holds it
# and the few commands the script needs on its way to the message; until
# the window is closed the command waits, then it ends with status 1.
message_shown_by() {
    local tool=$1 class=$2 only="$work/only $1" needed shown tool_pid status=0
    mkdir -p "$only"
    for needed in readlink dirname mkdir fold iconv "$tool"; do
        ln -sf "$(command -v "$needed")" "$only/$needed"
    done
    (cd / && exec env PATH="$only" HOME="$work/file for a folder" "$command" </dev/null >/dev/null 2>&1) &
    local failing=$!
    pids+=("$failing")
    eventually "has_window 'Vexor Video Converter'" || fail "$tool showed no message window"
    shown=$(window_named 'Vexor Video Converter')
    xprop -id "$shown" WM_CLASS | grep -qiF "\"$class\"" \
        || fail "the message window is not $tool's: $(xprop -id "$shown" WM_CLASS)"
    tool_pid=$(pgrep -P "$failing" -x "$tool") || fail "$tool is not the command's own child"
    if [ "$tool" != xmessage ]; then
        # xmessage reads its text from a pipe; the others have it in their arguments.
        tr '\0' ' ' <"/proc/$tool_pid/cmdline" | grep -qF "cannot make the folder for converted videos" \
            || fail "$tool shows another message: $(tr '\0' ' ' <"/proc/$tool_pid/cmdline")"
    fi
    import -window root "$shots/installed-failure-message-$tool.png"
    running "$failing" || fail "the command did not wait for the message window to close"
    kill "$tool_pid"
    wait "$failing" || status=$?
    [ "$status" = 1 ] || fail "with the message window closed, the command ended with status $status, not 1"
    eventually "! has_window 'Vexor Video Converter'" || fail "$tool's window stayed"
    pass "started without a terminal, the message is shown in a window by $tool"
}
for shower in "zenity Zenity" "kdialog kdialog" "xmessage Xmessage"; do
    read -r tool class <<<"$shower"
    if command -v "$tool" >/dev/null; then
        message_shown_by "$tool" "$class"
    else
        echo "SKIP: $tool is not installed, so its message window is not checked"
    fi
done

echo "Screenshots: $shots"
