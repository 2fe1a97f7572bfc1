#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows program, from its deployed folder, under Wine on an X server of
# its own, used with the real pointer as tests/x11 uses the Linux program:
# it opens at 224,145; white is see-through and click-through to a window
# beneath; the picture drags it; Open Video's dialog takes a typed path;
# Video Settings keeps the preset Use Settings confirmed; Convert Video opens
# the encoder front in a console window, and the front hands FFmpeg (the
# stand-in, named by VEXOR_FFMPEG) the chosen video and the preset's rates;
# the close glyph ends the program. With "openbox", under that window
# manager. Screenshots of each window are left in the folder given, and the
# start-up time (start to a drawn window) is printed.
#
# Usage: main_window_wine.sh DEPLOY_FOLDER STANDIN.exe WINEPREFIX SCREENSHOTS [none|openbox]
set -euo pipefail

deploy=$(realpath "$1")
standin=$(realpath "$2")
prefix=$(realpath --canonicalize-missing "$3")
shots=$4
manager=${5:-none}
mkdir -p "$shots"
tests=$(cd "$(dirname "$0")/.." && pwd)

# Makes the prefix on first use; where Wine cannot start, says so and skips (77).
"$tests/windows/wine-run" "$prefix" --check
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=$(command -v wine64 || command -v wine)

. "$tests/x11/xsession.sh"
# Wine's own processes (winedevice.exe among them) outlive a plain kill once
# their server has gone: the server of the test's prefix ends them all
# first, then the session's clean-up ends the rest by id, and whatever
# carries the test's mark after that is killed outright.
end_wine_then_cleanup() {
    local status=$? pid
    set +e
    wineserver -k 2>/dev/null
    timeout 10 wineserver --wait 2>/dev/null
    # The session's clean-up reads the test's status from $?.
    (exit "$status")
    cleanup
    for pid in $(marked_processes); do kill -KILL "$pid" 2>/dev/null || true; done
    exit "$status"
}
trap end_wine_then_cleanup EXIT
# Wine's server stays some seconds after its last program, bound to the X
# server it was started with: one from an earlier test has to go first.
timeout 60 wineserver --wait || fail "an earlier Wine server did not end"
X_SCREEN=1024x768 start_x
if [ "$manager" = openbox ]; then
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    pids+=($!)
    eventually 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "openbox did not start"
fi
suffix=$([ "$manager" = openbox ] && echo -openbox || true)

# A Unix path as Wine's programs name it.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# The deployed folder, copied whole: it runs from anywhere, and the
# conversion's output.avi lands in it, the program's start-up folder.
cp -r "$deploy" "$work/app"
mkdir "$work/encoder" "$work/my videos"
cp "$standin" "$work/encoder/ffmpeg.exe"
printf 'not a real video\n' >"$work/my videos/holiday clip.mp4"
record=$work/record.txt
export VEXOR_FFMPEG STANDIN_RECORD STANDIN_WRITE=avi
VEXOR_FFMPEG=$(windows_path "$work/encoder/ffmpeg.exe")
STANDIN_RECORD=$(windows_path "$record")

# The arguments of the stand-in's last finished run, one a line.
runs_ended() { grep -c '^end ' "$record" 2>/dev/null || true; }
last_arguments() { awk '/^begin / { n = 0; delete a } /^arg / { a[++n] = substr($0, 5) }
    END { for (i = 1; i <= n; i++) print a[i] }' "$record"; }
# What the front hands FFmpeg for a preset's rates (video, sound) and the
# video VIDEO: its progress through a pipe of its own, libxvid and MP3 at the
# handheld's size and rate, and a file of its own beside output.avi, renamed
# once FFmpeg has finished. Qt names the chosen file with forward slashes.
expected_arguments() {
    printf '%s\n' -nostats -loglevel level+info -progress '\\.\pipe\vexor-progress-#' \
        -y -i "${3//\\//}" -vcodec libxvid -vtag XVID -acodec libmp3lame -b:v "$1" -r 30 -s 320x240 \
        -b:a "$2" -ar 48000 -g 300 -trellis 1 \
        -flags +mv4+aic -threads:v 4 -fps_mode cfr -vf setpts=PTS+1105/48000/TB \
        -avoid_negative_ts disabled "$(windows_path "$work/app")\\output.part-#.avi"
}
# The last run's arguments, the front's process number and run in the
# names of the pipe and of the output as #.
seen_arguments() {
    last_arguments | sed -e 's/\\output\.part-[0-9]*\.avi$/\\output.part-#.avi/' \
        -e 's/\\vexor-progress-[0-9]*-[0-9]*$/\\vexor-progress-#/'
}

# The program's visible windows, for a failure's message.
shown_windows() {
    local id
    for id in $(search_windows --onlyvisible --class vexor-video-converter); do
        printf '%s "%s" %s at %s;' "$id" "$(xdotool getwindowname "$id")" "$(size_of "$id")" "$(origin_of "$id")"
    done
}

started=${EPOCHREALTIME/./}
rm -f "$shots/windows-console$suffix.png"
(cd "$work/app" && exec "$wine" vexor-video-converter.exe) >"$work/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")
# The first start in a prefix may set Wine up for this display.
window=$(EVENTUALLY_SECONDS=60 await_drawn 'Vexor Video Converter' 466x289 60 150 '#141518') \
    || window=$(window_named 'Vexor Video Converter')
[ -n "$window" ] || fail "the main window did not appear: $(cat "$work/program.log")"
echo "start-up under Wine ($manager): $(((${EPOCHREALTIME/./} - started) / 1000)) ms to a drawn window"
origin() { origin_of "$window"; }
point() { point_in "$window" "$@"; }

[ "$(origin)" = "224 145" ] || fail "window opened at $(origin), not 224 145"
shape=$(xwininfo -id "$window" -shape) || fail "xwininfo could not read the window"
grep -q 'Window shape extents' <<<"$shape" || fail "the window has no shape: $shape"
pass "opens at 224,145 with a window shape"
import -window root "$shots/windows-main-window$suffix.png"

start_window_beneath 1000x740+0+0
beneath_pid=${pids[-1]}
eventually "has_window 'Event Tester'" || fail "no window beneath"
# A window manager raises a window it is asked to activate; without one, X does.
if [ "$manager" = openbox ]; then
    xdotool windowactivate --sync "$window"
else
    xdotool windowraise "$window"
fi
# The body first: a window manager raises the window a click reaches, so
# after the click on white the window beneath is on top. Once the
# see-through click has arrived beneath, so would have the body's, had it
# gone through.
point 60 150 && xdotool click 1
point 2 2 && xdotool click 1
eventually '[ "$(beneath_presses)" -ge 1 ]' || fail "a click on white did not reach the window beneath"
[ "$(beneath_presses)" = 1 ] || fail "a click on the body went through to the window beneath"
pass "white is click-through to the window beneath, the body is not"
kill "$beneath_pid"
eventually "! has_window 'Event Tester'" || fail "the window beneath did not go"

# Each step once the window has followed the one before, as a hand moves:
# Wine tells the window where X has put it some moments later, and a move
# of the pointer in between is measured from the old place (the window
# jumps by that step twice, seen once in twenty runs).
read -r x0 y0 < <(origin)
point 60 150 && xdotool mousedown 1
xdotool mousemove_relative 20 10
eventually '[ "$(origin)" = "$((x0 + 20)) $((y0 + 10))" ]' || fail "dragging moved the window to $(origin)"
xdotool mousemove_relative 30 15 && xdotool mouseup 1
eventually '[ "$(origin)" = "$((x0 + 50)) $((y0 + 25))" ]' || fail "dragging moved the window to $(origin)"
pass "dragging the picture moves the window exactly"

# Open Video: the path typed into the dialog is the video converted.
video=$(windows_path "$work/my videos/holiday clip.mp4")
point 152 116 && xdotool click 1
file_dialog() { search_windows --onlyvisible --class vexor-video-converter | grep -v "^$window\$" | head -1; }
EVENTUALLY_SECONDS=20 eventually '[ -n "$(file_dialog)" ]' || fail "the file dialog did not open"
file_dialog=$(file_dialog)
# Wine's own dialog. Drawn, its face shows at the bottom left; the keyboard
# goes to it with the pointer over it where no window manager gives focus.
read -r dialog_width dialog_height < <(size_of "$file_dialog" | tr x ' ')
eventually '[ "$(pixel_in "$file_dialog" 5 $((dialog_height - 5)))" = "#F5F5F5" ]' || fail "the file dialog was not drawn"
point_in "$file_dialog" $((dialog_width / 2)) $((dialog_height / 2))
import -window root "$shots/windows-file-dialog$suffix.png"
xdotool type --delay 2 "$video" && xdotool key Return
eventually '[ -z "$(file_dialog)" ]' || fail "the file dialog did not close"
pass "Open Video's dialog takes a typed path"

# The front's console windows: Wine's conhost.
console_windows() {
    local id
    for id in $(search_windows --onlyvisible --name '.'); do
        case "$(xprop -id "$id" WM_CLASS 2>/dev/null)" in *conhost* | *wineconsole*) echo "$id" ;; esac
    done
}
# The console says how the conversion went and waits for Enter: clicked,
# so it has the keyboard, and Enter pressed, it closes. The first is kept as a screenshot.
close_console() {
    local console
    EVENTUALLY_SECONDS=10 eventually '[ -n "$(console_windows)" ]' || fail "no console window appeared"
    console=$(console_windows | head -1)
    # Its title says the conversion is over once the front has said all.
    EVENTUALLY_SECONDS=10 eventually '[[ "$(xdotool getwindowname "$console")" == Done* ]]' \
        || fail "the console's title did not say Done: $(xdotool getwindowname "$console")"
    if [ ! -e "$shots/windows-console$suffix.png" ]; then import -window root "$shots/windows-console$suffix.png"; fi
    point_in "$console" 200 300 && xdotool click 1 && xdotool key Return
    EVENTUALLY_SECONDS=10 eventually '[ -z "$(console_windows)" ]' || { import -window root "$shots/debug-console.png"; fail "Enter did not close the console: $(shown_windows) $(origin_of "$console")"; }
    # The next conversion would be asked first whether to replace it.
    rm -f "$work/app/output.avi"
}

# Convert Video before any preset was confirmed: preset 1's rates.
point 312 116 && xdotool click 1
EVENTUALLY_SECONDS=30 eventually '[ "$(runs_ended)" = 1 ]' || fail "Convert Video started no encoder: $(cat "$record" 2>/dev/null)"
[ "$(seen_arguments)" = "$(expected_arguments 300k 192k "$video")" ] \
    || fail "the first conversion's encoder got: $(last_arguments)"
EVENTUALLY_SECONDS=20 eventually '[ -s "$work/app/output.avi" ]' || fail "the front left no output.avi: $(ls "$work/app")"
close_console
pass "Convert Video hands FFmpeg the typed video with preset 1's rates in a console, and output.avi is there"


# Each preset chosen with the pointer and confirmed with Use Settings; the
# next conversion carries its rates. Then the dialog opened again and Use
# Settings pressed at once: it kept the last choice.
rates=("" "300k 192k" "200k 160k" "150k 128k" "200k 128k" "150k 160k")
convert_expecting() {
    local before
    before=$(runs_ended)
    point 312 116 && xdotool click 1
    EVENTUALLY_SECONDS=30 eventually '[ "$(runs_ended)" = $((before + 1)) ]' || fail "Convert Video started no encoder"
    # shellcheck disable=SC2086 # two rates
    [ "$(seen_arguments)" = "$(expected_arguments $1 "$video")" ] || fail "$2: the encoder got: $(last_arguments)"
    close_console
}
# The settings dialog, once drawn: the empty right of it shows the face
# colour. Its points are given in its own client's coordinates (512x200);
# without a window manager Wine draws the frame round it in the same window.
settings_dialog() {
    local id width height
    id=$(EVENTUALLY_SECONDS=10 eventually "has_window 'Video Settings'" && window_named 'Video Settings') \
        || fail "the settings dialog did not open: $(shown_windows)"
    read -r width height < <(size_of "$id" | tr x ' ')
    settings_left=$(((width - 512) / 2)) settings_top=$((height - 200 - (width - 512) / 2))
    eventually '[ "$(pixel_in "$id" $((settings_left + 480)) $((settings_top + 130)))" = "#F5F5F5" ]' \
        || fail "the settings dialog was not drawn: $(pixel_in "$id" $((settings_left + 480)) $((settings_top + 130)))"
    dialog=$id
}
settings_point() { point_in "$dialog" $((settings_left + $1)) $((settings_top + $2)); }

for preset in 5 2 4 1 3; do
    point 224 116 && xdotool click 1
    settings_dialog
    [ "$preset" = 5 ] && import -window root "$shots/windows-settings-dialog$suffix.png"
    settings_point 22 $((16 + 24 * preset)) && xdotool click 1     # the preset's radio button
    settings_point 250 176 && xdotool click 1                      # Use Settings
    eventually "! has_window 'Video Settings'" || fail "Use Settings did not close the dialog"
    convert_expecting "${rates[preset]}" "preset $preset"
done
pass "every preset chosen with the pointer reaches FFmpeg as its rates"

point 224 116 && xdotool click 1
settings_dialog
settings_point 250 176 && xdotool click 1
eventually "! has_window 'Video Settings'" || fail "Use Settings did not close the dialog"
convert_expecting "${rates[3]}" "the dialog opened again"
pass "the settings dialog keeps the preset last confirmed"

point 452 5 && xdotool click 1
EVENTUALLY_SECONDS=10 eventually '! running "$program_pid"' || fail "the close glyph did not end the program"
ended_cleanly
pass "the close glyph ends the program"
echo "Screenshots: $shots"
