#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The windows inside the screen under a window manager (openbox): at 200 %
# on a 1280x800 screen, where the designed places would run off the screen,
# and at 100 % on an 800x600 screen, where they fit and stay. Both the main
# window and the settings dialog (with openbox's frame) lie wholly inside
# the screen, and the close cross, clicked with the real pointer, ends the
# program.
#
# Usage: placement_x11.sh PROGRAM SCREENSHOT_FOLDER
set -euo pipefail

program=$(realpath "$1")
shots=$2
mkdir -p "$shots"
passed=0

. "$(dirname "$0")/xsession.sh"


# Scale, screen, and where the main window's top-left corner lies on the
# screen: moved just inside at 200 % (640x400 of the program's units, so
# 640-466 and 400-289, doubled), its designed 224,145 at 100 %.
rows=(
    "2 1280x800 348 222"
    "1 800x600 224 145"
)
for row in "${rows[@]}"; do
    read -r scale screen x y <<<"$row"
    width=${screen%x*} height=${screen#*x}
    rm -f "$work/display"
    X_SCREEN=$screen start_x
    start_openbox
    start_main_window "$scale" "$program" "$scale on $screen"
    eventually '[ "$(origin_of "$window")" = "$x $y" ]' \
        || fail "$scale on $screen: the main window is at $(origin_of "$window"), not $x $y"
    inside "$window" "$width" "$height" || fail "$scale on $screen: the main window is at $(frame_of "$window")"

    xdotool mousemove $((x + 224 * scale + scale / 2)) $((y + 116 * scale + scale / 2)) click 1  # Video Settings
    eventually "has_window 'Video Settings'" || fail "$scale on $screen: the settings dialog did not open"
    dialog=$(window_named 'Video Settings')
    eventually 'xprop -id "$dialog" _NET_FRAME_EXTENTS | grep -q "="' || fail "openbox gave the dialog no frame"
    eventually "inside '$dialog' '$width' '$height'" \
        || fail "$scale on $screen: the settings dialog's frame is at $(frame_of "$dialog"), off the screen"
    import -window root "$shots/placement-$scale-$screen.png"
    point_in "$dialog" $((250 * scale)) $((176 * scale)) && xdotool click 1   # Use Settings
    eventually "! has_window 'Video Settings'" || fail "$scale on $screen: Use Settings did not close the dialog"

    # The close cross's cyan, at 452,5 of the window.
    xdotool mousemove $((x + 452 * scale + scale / 2)) $((y + 5 * scale + scale / 2)) click 1
    eventually '! running "$program_pid"' || fail "$scale on $screen: the close cross did not end the program"
    ended_cleanly
    passed=$((passed + 1))
    pass "at $scale on $screen both windows lie inside the screen, and the close cross ends the program"

    kill "$openbox_pid"
    kill "${pids[0]}"   # this row's X server
    wait "${pids[0]}" "$openbox_pid" 2>/dev/null || true
    pids=()
done
echo "$passed passed, 0 failed"
