#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A whole conversion as a user makes it, on an X server of the test's own:
# the program started from a folder that holds the encoder front, a real
# video chosen in the file dialog, a preset chosen in the settings dialog,
# Convert Video, and the program closed at once. FFmpeg carries on in its
# console and leaves a playable output.avi, which ffprobe checks.
# FFmpeg waits at a gate until the program has ended, so that it is surely
# still running then; it notes the arguments it was given.
#
# Usage: real_conversion_x11.sh PROGRAM FRONT SCREENSHOT_FOLDER
set -euo pipefail

program=$(realpath "$1")
front=$(realpath "$2")
shots=$3
mkdir -p "$shots"

. "$(dirname "$0")/xsession.sh"
start_x

mkdir "$work/my videos"
video="$work/my videos/holiday clip.mp4"
ffmpeg -hide_banner -loglevel error -f lavfi -i testsrc2=size=640x480:rate=25:duration=4 \
    -f lavfi -i sine=frequency=440:duration=4 -pix_fmt yuv420p -c:v libx264 -c:a aac "$video"
ln -s "$front" "$work/ffmpeg"
cat >"$work/gated-ffmpeg" <<SCRIPT
#!/bin/sh
# A file the front hands over open is recorded as the file it is.
for argument; do
    case \$argument in
    /proc/self/fd/*) readlink "\$argument" ;;
    *) printf '%s\n' "\$argument" ;;
    esac
done >"$work/ffmpeg-arguments.new"
mv "$work/ffmpeg-arguments.new" "$work/ffmpeg-arguments"
while [ ! -e "$work/gate-open" ]; do sleep 0.1; done
exec /usr/bin/ffmpeg "\$@"
SCRIPT
chmod +x "$work/gated-ffmpeg"
export VEXOR_FFMPEG="$work/gated-ffmpeg"

start_program "$program"
eventually "has_window 'Vexor Video Converter'" || fail "the main window did not appear"
window=$(window_named 'Vexor Video Converter')

point_in "$window" 152 116 && xdotool click 1                       # Open Video
choose_in_file_dialog "$window" "$video"

point_in "$window" 224 116 && xdotool click 1                       # Video Settings
eventually "has_window 'Video Settings'" || fail "the settings dialog did not open"
dialog=$(window_named 'Video Settings')
point_in "$dialog" 22 64 && xdotool click 1                         # Good Quality
point_in "$dialog" 250 176 && xdotool click 1                       # Use Settings
eventually "! has_window 'Video Settings'" || fail "the settings dialog did not close"
pass "preset 2 is confirmed"

point_in "$window" 312 116 && xdotool click 1                       # Convert Video
eventually 'search_windows --onlyvisible --class xterm >/dev/null' || fail "no console window appeared"
eventually '[ -s "$work/ffmpeg-arguments" ]' || fail "FFmpeg was not started"
point_in "$window" 452 5 && xdotool click 1                         # close
eventually '! running "$program_pid"' || fail "the close cross did not end the program"
ended_cleanly
pgrep -f "^$work/ffmpeg " >/dev/null || fail "the encoder front ended with the program"
pgrep -f "$work/gated-ffmpeg" >/dev/null || fail "FFmpeg ended with the program"
pass "the program closed while FFmpeg runs in its console"

# The video chosen in the file dialog is the one FFmpeg reads.
awk -v video="$video" 'previous == "-i" && $0 == video { found = 1 } { previous = $0 }
    END { exit !found }' "$work/ffmpeg-arguments" \
    || fail "FFmpeg was not given the chosen video: $(cat "$work/ffmpeg-arguments")"
pass "the video chosen in the file dialog reaches FFmpeg"
touch "$work/gate-open"

# The front, started under its path in the work folder, ends once FFmpeg has.
EVENTUALLY_SECONDS=120 eventually '! pgrep -f "^$work/ffmpeg" >/dev/null' || fail "FFmpeg did not finish"
sleep 0.5
import -window root "$shots/real-conversion.png"
[ -s "$work/output.avi" ] || fail "no output.avi: $(ls -la "$work")"

format=$(handheld_format "$work/output.avi")
[ "$format" = "$HANDHELD_FORMAT" ] || fail "output.avi is $format, not $HANDHELD_FORMAT"
pass "output.avi is Xvid 320x240 at 30 fps with MP3 at 48000 Hz"

# The whole 4-second clip, at 30 frames a second.
frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
    -of default=nw=1:nk=1 "$work/output.avi")
[ "$frames" = 120 ] || fail "output.avi has $frames frames, not 120"
duration=$(ffprobe -v error -show_entries format=duration -of default=nw=1:nk=1 "$work/output.avi")
awk -v d="$duration" 'BEGIN { exit !(d >= 3.9 && d <= 4.1) }' || fail "output.avi lasts $duration s, not 4"
pass "output.avi holds the whole clip: 120 frames, 4 seconds"

echo "Screenshots: $shots"
