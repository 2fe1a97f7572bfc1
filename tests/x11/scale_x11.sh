#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the program on screens scaled to 100 %, 150 % and 200 % (Qt's
# QT_SCALE_FACTOR on an X server of its own): the window's shape is the
# normal one scaled exactly, clicks land on what lies under them at every
# scale, and at 200 % the icons are the double-size pictures, pixel for
# pixel, not the normal ones blown up.
#
# Usage: scale_x11.sh PROGRAM ASSETS_FOLDER SCREENSHOT_FOLDER
set -euo pipefail

program=$(realpath "$1")
assets=$(realpath "$2")
shots=$3
mkdir -p "$shots"

. "$(dirname "$0")/xsession.sh"
X_SCREEN=1600x1000 start_x

start_window_beneath 1590x990+0+0
eventually "has_window 'Event Tester'" || fail "no window beneath"

# Scale, window size and shape extents as xwininfo gives them
# ("WIDTHxHEIGHT+X+Y"): at 100 % the shape spans x 1 to 464 and y 1 to 289,
# and every edge scales, rounded half up.
scales=(
    "1 466x289 463x288+1+1"
    "1.5 699x434 694x432+2+2"
    "2 932x578 926x576+2+2"
)
for row in "${scales[@]}"; do
    read -r scale size extents <<<"$row"
    export QT_SCALE_FACTOR=$scale
    start_program "$program"
    unset QT_SCALE_FACTOR
    eventually "has_window 'Vexor Video Converter'" || fail "$scale: the main window did not appear"
    window=$(window_named 'Vexor Video Converter')
    xdotool windowraise "$window"
    # A point of the window, given in the program's own units, clicked at the
    # middle of the screen pixels it covers.
    click() {
        local ox oy
        read -r ox oy < <(origin_of "$window")
        xdotool mousemove "$(awk -v o="$ox" -v v="$1" -v s="$scale" 'BEGIN { printf "%d", o + (v + 0.5) * s }')" \
                          "$(awk -v o="$oy" -v v="$2" -v s="$scale" 'BEGIN { printf "%d", o + (v + 0.5) * s }')"
        xdotool click 1
    }

    actual=$(xwininfo -id "$window" | awk '/Width:/ {w=$NF} /Height:/ {h=$NF} END {print w "x" h}')
    [ "$actual" = "$size" ] || fail "$scale: the window is $actual, not $size"
    actual=$(xwininfo -id "$window" -shape | sed -n 's/.*Window shape extents: *//p')
    [ "$actual" = "$extents" ] || fail "$scale: the shape's extents are $actual, not $extents"

    before=$(beneath_presses)
    click 2 2                        # white above the body's corner
    click 448 0                      # the close glyph's black
    eventually '[ "$(beneath_presses)" = $((before + 2)) ]' || fail "$scale: clicks on see-through parts did not pass"
    click 60 150                     # the body
    click 3 20                       # white beside the body's rounded corner
    click 40 40                      # the body, near its corner
    click 2 2                        # white again: once it has arrived, so have the others
    eventually '[ "$(beneath_presses)" -ge $((before + 4)) ]' || fail "$scale: a click on white did not pass"
    [ "$(beneath_presses)" = $((before + 4)) ] || fail "$scale: $(( $(beneath_presses) - before - 3 )) of the three clicks passed, not 1"
    click 224 116                    # Video Settings
    eventually "has_window 'Video Settings'" || fail "$scale: the settings dialog did not open"
    dialog=$(window_named 'Video Settings')
    read -r dx dy < <(origin_of "$dialog")
    xdotool mousemove "$(awk -v o="$dx" -v s="$scale" 'BEGIN { printf "%d", o + 250 * s }')" \
                      "$(awk -v o="$dy" -v s="$scale" 'BEGIN { printf "%d", o + 176 * s }')"
    xdotool click 1                  # Use Settings
    eventually "! has_window 'Video Settings'" || fail "$scale: Use Settings did not close the dialog"
    import -window root "$shots/scale-$scale.png"

    if [ "$scale" = 2 ]; then
        # The folder icon above its caption: 64x40 of the window's units at
        # 120,96, so 128x80 screen pixels at 240,192 of the window.
        import -window "$window" "$work/window.png"
        convert "$work/window.png" -crop 128x80+240+192 +repage "$shots/scale-2-folder.png"
        convert "$assets/folder@2x.png" -crop 128x80+0+0 +repage "$work/folder-2x.png"
        convert "$assets/folder.png" -crop 64x40+0+0 +repage -filter point -resize 200% "$work/folder-blown-up.png"
        differ=$(compare -metric AE "$shots/scale-2-folder.png" "$work/folder-2x.png" null: 2>&1 || true)
        [ "$differ" = 0 ] || fail "the folder icon at 200 % differs from folder@2x.png in $differ pixels"
        differ=$(compare -metric AE "$shots/scale-2-folder.png" "$work/folder-blown-up.png" null: 2>&1 || true)
        [ "$differ" -gt 500 ] || fail "the folder icon at 200 % is the normal picture blown up ($differ pixels differ)"
        pass "at 200 % the folder icon is folder@2x.png pixel for pixel ($differ pixels differ from the normal one blown up)"
    fi

    click 452 5                      # the close cross
    eventually '! running "$program_pid"' || fail "$scale: the close cross did not end the program"
    ended_cleanly
    pass "at $scale: window $size, shape $extents; see-through parts pass clicks, the body, settings and close take them"
done
echo "Screenshots: $shots"
