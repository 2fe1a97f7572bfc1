#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Open Video dialog on a screen it would not fit at its own size: at
# 200 % on a 1280x800 screen (640x400 of the program's units, where the
# dialog likes 624x412), with and without a window manager (openbox), and at
# 100 % on 1024x768 under openbox, where it fits. The dialog with its frame
# lies wholly inside the screen, over the handheld (its centre where that
# fits, else moved just inside the screen), at its own size where the
# screen has room; its Cancel button, clicked with the real pointer, closes
# it and the program goes on. A screenshot of each is left in the folder.
#
# Usage: open_dialog_x11.sh PROGRAM SCREENSHOT_FOLDER
set -euo pipefail

program=$(realpath "$1")
shots=$2
mkdir -p "$shots"

. "$(dirname "$0")/xsession.sh"

# Where a frame of this length goes along one side of the screen to be
# centred on the handheld's centre, moved just inside the screen if need be.
centred_on() {
    local centre=$1 length=$2 screen=$3 start
    start=$((centre - length / 2))
    [ $((start + length)) -le "$screen" ] || start=$((screen - length))
    [ "$start" -ge 0 ] || start=0
    echo "$start"
}
# Within a pixel: halves are rounded one way or the other.
near() { [ $(($1 - $2)) -le 1 ] && [ $(($2 - $1)) -le 1 ]; }

# Scale, screen, window manager, and the dialog's width as the screen shows
# it: its own 624 units, doubled at 200 %, as the width fits every screen.
rows=(
    "2 1280x800 openbox 1248"
    "2 1280x800 none 1248"
    "1 1024x768 openbox 624"
)
for row in "${rows[@]}"; do
    read -r scale screen manager width <<<"$row"
    what="$scale on $screen under $manager"
    screen_width=${screen%x*} screen_height=${screen#*x}
    rm -f "$work/display"
    X_SCREEN=$screen start_x
    [ "$manager" != openbox ] || start_openbox
    start_main_window "$scale" "$program" "$what"
    # Drawn, and so taking the pointer: the body's near-black at 60,150.
    eventually '[ "$(pixel_in "$window" $((60 * scale)) $((150 * scale)))" = "#141518" ]' \
        || fail "$what: the main window was not drawn: $(pixel_in "$window" $((60 * scale)) $((150 * scale)))"
    read -r wx wy ww wh < <(frame_of "$window")

    point_in "$window" $((150 * scale)) $((116 * scale)) && xdotool click 1  # Open Video
    file_dialog() { search_windows --onlyvisible --class vexor-video-converter | grep -v "^$window\$" | head -1; }
    eventually '[ -n "$(file_dialog)" ]' || fail "$what: the file dialog did not open"
    dialog=$(file_dialog)
    eventually '[ "$(xdotool getwindowfocus)" = "$dialog" ]' \
        || fail "$what: the file dialog did not get the keyboard"
    if [ "$manager" = openbox ]; then
        eventually 'xprop -id "$dialog" _NET_FRAME_EXTENTS | grep -q "="' \
            || fail "$what: openbox gave the dialog no frame"
    fi
    eventually "inside '$dialog' '$screen_width' '$screen_height'" \
        || fail "$what: the file dialog's frame is at $(frame_of "$dialog"), off the screen"
    read -r dx dy dw dh < <(frame_of "$dialog")
    x=$(centred_on $((wx + ww / 2)) "$dw" "$screen_width")
    y=$(centred_on $((wy + wh / 2)) "$dh" "$screen_height")
    near "$dx" "$x" && near "$dy" "$y" \
        || fail "$what: the file dialog's frame is at $dx,$dy, not at $x,$y over the handheld" \
                "(at $wx,$wy, ${ww}x$wh)"
    read -r cw ch < <(size_of "$dialog" | tr x ' ')
    [ "$cw" = "$width" ] || fail "$what: the file dialog is $cw wide, not $width"
    import -window root "$shots/open-dialog-$scale-$screen-$manager.png"

    # Cancel lies at the dialog's bottom right, its middle 50 units in from
    # the right and 22 up from the bottom at every size. Only Cancel closes
    # the dialog there: Open is greyed out while no file is named.
    point_in "$dialog" $((cw - 50 * scale)) $((ch - 22 * scale)) && xdotool click 1
    eventually '[ -z "$(file_dialog)" ]' || fail "$what: a click on Cancel did not close the file dialog"
    running "$program_pid" || fail "$what: the program ended"
    pass "$what: the file dialog (frame ${dw}x$dh at $dx,$dy) lies inside the screen over the handheld;" \
         "Cancel closes it"

    point_in "$window" $((452 * scale)) $((5 * scale)) && xdotool click 1  # the close cross
    eventually '! running "$program_pid"' || fail "$what: the close cross did not end the program"
    ended_cleanly

    # This row's X server and window manager, by the ids they were started
    # with; the next row starts its own.
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait "${pids[@]}" 2>/dev/null || true
    pids=()
done
echo "Screenshots: $shots"
