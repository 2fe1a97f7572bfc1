#!/usr/bin/env bash
# Runs the program on an X server of its own and uses it with a real pointer:
# the see-through white lets clicks reach the window beneath, the picture
# drags the window, the settings dialog sets the preset, Convert Video opens
# the encoder in a terminal window, and the close cross ends the program.
# Screenshots of what a person would see are left in the folder given.
#
# Usage: main_window_x11.sh PROGRAM SCREENSHOT_FOLDER
set -euo pipefail

program=$1
shots=$2
mkdir -p "$shots"
work=$(mktemp -d)
pids=()

cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    pkill -f "$work/ffmpeg" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; exit 1; }
pass() { echo "PASS: $*"; }

# Polls a command for up to five seconds.
eventually() {
    for _ in $(seq 50); do
        if "$@"; then return 0; fi
        sleep 0.1
    done
    return 1
}

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
eventually test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"

# A desktop backdrop, so the screenshots show what is see-through.
convert -size 1024x768 gradient:'#3a6186-#89253e' "$work/backdrop.png"
timeout 10 display -window root "$work/backdrop.png" || true

# A stand-in encoder in the start-up folder: it records what it was given.
cat >"$work/ffmpeg" <<SCRIPT
#!/bin/sh
for argument in "\$@"; do printf '%s\n' "\$argument"; done >"$work/arguments"
echo "stand-in encoder ran"
SCRIPT
chmod +x "$work/ffmpeg"

(cd "$work" && exec "$program") >"$work/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")
eventually xdotool search --onlyvisible --name '^Vexor Video Converter$' >/dev/null \
    || fail "the main window did not appear"
window=$(xdotool search --onlyvisible --name '^Vexor Video Converter$' | head -1)

origin() { xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}'; }
# Moves the pointer to a point given in window coordinates.
point() { read -r ox oy < <(origin); xdotool mousemove $((ox + $1)) $((oy + $2)); }

[ "$(origin)" = "224 145" ] || fail "window opened at $(origin), not 224 145"
xwininfo -id "$window" -shape | grep -q 'No window shape defined' && fail "the window has no shape"
pass "opens at 224,145 with a window shape"

import -window root "$shots/main-window.png"

# A window beneath the program that logs every button press it gets.
xev -geometry 1000x740+0+0 -event button >"$work/beneath.log" &
pids+=($!)
eventually xdotool search --onlyvisible --name '^Event Tester$' >/dev/null || fail "no window beneath"
xdotool windowraise "$window"
beneath_presses() { grep -c '^ButtonPress' "$work/beneath.log" || true; }

point 2 2 && xdotool click 1
eventually test "$(beneath_presses)" = 1 || fail "a click on white did not reach the window beneath"
point 448 2 && xdotool click 1
eventually test "$(beneath_presses)" = 2 || fail "a click on the close glyph's black did not pass through"
point 60 150 && xdotool click 1
sleep 0.3
[ "$(beneath_presses)" = 2 ] || fail "a click on the body went through to the window beneath"
pass "white and the close glyph's black are click-through, the body is not"

for button in 1 3; do
    read -r x0 y0 < <(origin)
    point 60 150 && xdotool mousedown "$button"
    xdotool mousemove_relative 20 10 && xdotool mousemove_relative 30 15 && xdotool mouseup "$button"
    eventually test "$(origin)" = "$((x0 + 50)) $((y0 + 25))" || fail "button $button dragged the window to $(origin)"
done
pass "dragging the picture with the left and the right button moves the window"

point 224 116 && xdotool click 1
eventually xdotool search --onlyvisible --name '^Video Settings$' >/dev/null || fail "the settings dialog did not open"
sleep 0.3
import -window root "$shots/settings-dialog.png"
dialog=$(xdotool search --onlyvisible --name '^Video Settings$' | head -1)
read -r dx dy < <(xwininfo -id "$dialog" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')
xdotool mousemove $((dx + 22)) $((dy + 112)) click 1      # Good Video / Average Sound
xdotool mousemove $((dx + 250)) $((dy + 176)) click 1     # Use Settings
eventually test -z "$(xdotool search --onlyvisible --name '^Video Settings$')" || fail "Use Settings did not close the dialog"
pass "the settings dialog opens, takes a preset and closes"

point 312 116 && xdotool click 1
eventually test -s "$work/arguments" || fail "Convert Video did not start the encoder"
expected="-i

-vcodec
xvid
-acodec
mp3
-b
800kb
-ab
192kb
-b
200kb
-r
30
-s
320x240
-ab
128
-ar
48000
$work/output.avi"
[ "$(cat "$work/arguments")" = "$expected" ] || fail "the encoder got: $(cat "$work/arguments")"
eventually xdotool search --onlyvisible --class xterm >/dev/null || fail "no console window appeared"
sleep 0.5
import -window root "$shots/console.png"
pass "Convert Video starts the encoder with preset 4 in a console window"

point 452 5 && xdotool click 1
eventually bash -c "! kill -0 $program_pid 2>/dev/null" || fail "the close cross did not end the program"
xdotool search --onlyvisible --class xterm >/dev/null || fail "the console closed with the program"
pass "the close cross ends the program and leaves the encoder's console"

echo "Screenshots: $shots"
echo "6 passed, 0 failed"
