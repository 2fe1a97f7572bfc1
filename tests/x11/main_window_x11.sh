#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the program on an X server of its own and uses it with a real pointer:
# the see-through white lets clicks reach the window beneath, the picture
# drags the window, the settings dialog sets the preset, Convert Video opens
# the encoder in a terminal window, and the close cross ends the program.
# Screenshots of what a person would see are left in the folder given.
#
# Usage: main_window_x11.sh PROGRAM SCREENSHOT_FOLDER
set -euo pipefail

program=$(realpath "$1")
shots=$2
mkdir -p "$shots"

. "$(dirname "$0")/xsession.sh"
start_x

# A stand-in encoder in the start-up folder: it records what it was given,
# and one line for each time it was started.
cat >"$work/ffmpeg" <<SCRIPT
#!/bin/sh
echo started >>"$work/starts"
# Written whole, then named: the test reads it as soon as the name is there.
for argument in "\$@"; do printf '%s\n' "\$argument"; done >"$work/arguments.new"
mv "$work/arguments.new" "$work/arguments"
echo "stand-in encoder ran"
SCRIPT
chmod +x "$work/ffmpeg"

start_program "$program"
eventually "has_window 'Vexor Video Converter'" || fail "the main window did not appear"
window=$(window_named 'Vexor Video Converter')
origin() { origin_of "$window"; }
point() { point_in "$window" "$@"; }

[ "$(origin)" = "224 145" ] || fail "window opened at $(origin), not 224 145"
shape=$(xwininfo -id "$window" -shape) || fail "xwininfo could not read the window"
grep -q 'Window shape extents' <<<"$shape" || fail "the window has no shape: $shape"
pass "opens at 224,145 with a window shape"

import -window root "$shots/main-window.png"

start_window_beneath 1000x740+0+0
eventually "has_window 'Event Tester'" || fail "no window beneath"
xdotool windowraise "$window"

point 2 2 && xdotool click 1
eventually '[ "$(beneath_presses)" = 1 ]' || fail "a click on white did not reach the window beneath"
point 448 2 && xdotool click 1
eventually '[ "$(beneath_presses)" = 2 ]' || fail "a click on the close glyph's black did not pass through"
point 60 150 && xdotool click 1
# A see-through click after it: once that one has arrived beneath, so
# would have the body's, had it gone through.
point 2 2 && xdotool click 1
eventually '[ "$(beneath_presses)" -ge 3 ]' || fail "a click on white did not reach the window beneath"
[ "$(beneath_presses)" = 3 ] || fail "a click on the body went through to the window beneath"
pass "white and the close glyph's black are click-through, the body is not"

for button in 1 3; do
    read -r x0 y0 < <(origin)
    point 60 150 && xdotool mousedown "$button"
    xdotool mousemove_relative 20 10 && xdotool mousemove_relative 30 15 && xdotool mouseup "$button"
    eventually '[ "$(origin)" = "$((x0 + 50)) $((y0 + 25))" ]' || fail "button $button dragged the window to $(origin)"
done
pass "dragging the picture with the left and the right button moves the window"

# The option text of each preset, as the encoder must receive it.
presets=(
    "-vcodec xvid -acodec mp3 -b 800kb -ab 192kb -b 300kb -r 30 -s 320x240 -ab 192 -ar 48000"
    "-vcodec xvid -acodec mp3 -b 800kb -ab 192kb -b 200kb -r 30 -s 320x240 -ab 160 -ar 48000"
    "-vcodec xvid -acodec mp3 -b 800kb -ab 192kb -b 150kb -r 30 -s 320x240 -ab 128 -ar 48000"
    "-vcodec xvid -acodec mp3 -b 800kb -ab 192kb -b 200kb -r 30 -s 320x240 -ab 128 -ar 48000"
    "-vcodec xvid -acodec mp3 -b 800kb -ab 192kb -b 150kb -r 30 -s 320x240 -ab 160 -ar 48000"
)

# A double-click on Convert Video is one click: it starts one encoder. None
# of the presets has been confirmed yet, and it carries preset 1's options.
point 312 116 && xdotool click --repeat 2 --delay 80 1
eventually '[ -s "$work/arguments" ]' || fail "a double-click on Convert Video started no encoder"
# shellcheck disable=SC2086 # the option text is a list of words
expected=$(printf '%s\n' -i "" ${presets[0]} "$work/output.avi")
[ "$(cat "$work/arguments")" = "$expected" ] || fail "the first conversion got: $(cat "$work/arguments")"
# One more press after the double-click: by the time its encoder has
# started, a second encoder of the double-click would have started too.
rm -f "$work/arguments"
point 312 116 && xdotool click 1
eventually '[ -s "$work/arguments" ]' || fail "Convert Video after the double-click started no encoder"
[ "$(wc -l <"$work/starts")" = 2 ] \
    || fail "a double-click and a click on Convert Video started $(wc -l <"$work/starts") encoders"
pass "a double-click on Convert Video starts one encoder, with preset 1's options from the start"

# Each preset chosen with the pointer, confirmed, and carried by the next
# conversion's command line exactly as the preset's option text.
for preset in 5 2 4 1 3; do
    point 224 116 && xdotool click 1
    # Ready for the pointer once drawn: the empty right of the dialog shows its background.
    dialog=$(await_drawn 'Video Settings' 512x200 480 130 '#EFEFEF') || fail "the settings dialog did not open and draw"
    [ "$preset" = 5 ] && import -window root "$shots/settings-dialog.png"
    point_in "$dialog" 22 $((16 + 24 * preset)) && xdotool click 1     # the preset's radio button
    point_in "$dialog" 250 176 && xdotool click 1                      # Use Settings
    eventually "! has_window 'Video Settings'" || fail "Use Settings did not close the dialog"

    rm -f "$work/arguments"
    point 312 116 && xdotool click 1
    eventually '[ -s "$work/arguments" ]' || fail "Convert Video did not start the encoder"
    # shellcheck disable=SC2086 # the option text is a list of words
    expected=$(printf '%s\n' -i "" ${presets[preset - 1]} "$work/output.avi")
    [ "$(cat "$work/arguments")" = "$expected" ] || fail "preset $preset: the encoder got: $(cat "$work/arguments")"
done
pass "every preset chosen with the pointer reaches the encoder's command line"

eventually 'search_windows --onlyvisible --class xterm >/dev/null' || fail "no console window appeared"
sleep 0.5
import -window root "$shots/console.png"
pass "Convert Video starts the encoder in a console window"

point 452 5 && xdotool click 1
eventually '! running "$program_pid"' || fail "the close cross did not end the program"
ended_cleanly
search_windows --onlyvisible --class xterm >/dev/null || fail "the console closed with the program"
pass "the close cross ends the program and leaves the encoder's console"

echo "Screenshots: $shots"
