#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the program under a window manager (openbox) and reads from the X
# server what it asks of it: every window's exact title, the icon, and the
# settings dialog's caption: a title and a border, no function but move.
#
# Usage: window_manager_x11.sh PROGRAM SCREENSHOT_FOLDER
set -euo pipefail

program=$(realpath "$1")
shots=$2
mkdir -p "$shots"

. "$(dirname "$0")/xsession.sh"
start_x
start_openbox

# The exact title the X server holds, in UTF-8.
title_of() { xprop -id "$1" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'; }
# The program's visible windows, as "title" lines, sorted.
shown_titles() {
    local id
    for id in $(search_windows --onlyvisible --pid "$program_pid"); do title_of "$id"; done | sort
}

start_program "$program"
eventually "has_window 'Vexor Video Converter'" || fail "the main window did not appear"
window=$(window_named 'Vexor Video Converter')
point() { point_in "$window" "$@"; }
[ "$(title_of "$window")" = "Vexor Video Converter" ] || fail "main window title: $(title_of "$window")"
# Set right after the first frame: the icon's 32x32 picture.
eventually 'xprop -id "$window" _NET_WM_ICON | grep -q "Icon (32 x 32)"' || fail "the main window has no icon"
pass "the main window is titled 'Vexor Video Converter' and has the icon"

point 224 116 && xdotool click 1
# Drawn: the empty right of the dialog shows its background.
dialog=$(await_drawn 'Video Settings' 512x200 480 130 '#EFEFEF') || fail "the settings dialog did not open and draw"
import -window root "$shots/settings-dialog-openbox.png"
[ "$(shown_titles)" = "$(printf '%s\n' 'Video Settings' 'Vexor Video Converter' | sort)" ] \
    || fail "windows shown: $(shown_titles)"
# flags: functions and decorations; functions: move; decorations: border and title.
hints=$(xprop -id "$dialog" _MOTIF_WM_HINTS)
[ "$hints" = "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x4, 0xa, 0x0, 0x0" ] || fail "dialog's hints: $hints"
xprop -id "$dialog" _NET_WM_ICON | grep -q "Icon (32 x 32)" || fail "the dialog has no icon"
actions=$(xprop -id "$dialog" _NET_WM_ALLOWED_ACTIONS)
echo "openbox allows the dialog: $actions"
# openbox takes the size and move from the hints, but by its own rule never
# lets them remove the minimise or close button: those two it keeps.
for action in MAXIMIZE_HORZ MAXIMIZE_VERT RESIZE FULLSCREEN; do
    case "$actions" in *"_NET_WM_ACTION_$action"*) fail "openbox offers $action for the dialog";; esac
done
case "$actions" in *_NET_WM_ACTION_MOVE*) ;; *) fail "openbox does not let the dialog move";; esac
pass "the settings dialog is titled 'Video Settings', asks for title and border and move only, and openbox offers no maximise or resize"

# openbox still offers to minimise the dialog, and hides the handheld with
# it; the dialog puts itself back at once, and the handheld with it. Each is
# iconic for a moment only: seen in the X server's events, in their order.
# Iconic: openbox unmaps the window and gives WM_STATE its new value; normal
# again: it maps the window and gives WM_STATE its new value, Normal.
watch_window dialog "$dialog"
watch_window handheld "$window"
xdotool windowminimize "$dialog"
for name in dialog handheld; do
    await_event "$name" UnmapNotify || fail "the $name was never minimised: $(events_seen "$name")"
    await_event "$name" 'PropertyNotify WM_STATE PropertyNewValue' \
        || fail "openbox unmapped the $name but did not mark it iconic: $(events_seen "$name")"
    await_event "$name" MapNotify || fail "the minimised $name stayed iconic: $(events_seen "$name")"
    await_event "$name" 'PropertyNotify WM_STATE PropertyNewValue' \
        || fail "openbox mapped the $name again but did not mark it normal: $(events_seen "$name")"
done
wm_state() { xprop -id "$1" WM_STATE | sed -n 's/^[[:space:]]*window state: //p'; }
[ "$(wm_state "$dialog")" = Normal ] || fail "the dialog is $(wm_state "$dialog") after coming back"
[ "$(wm_state "$window")" = Normal ] || fail "the handheld is $(wm_state "$window") after coming back"
[ "$(shown_titles)" = "$(printf '%s\n' 'Video Settings' 'Vexor Video Converter' | sort)" ] \
    || fail "windows shown after minimising: $(shown_titles)"
pass "minimised by openbox, the dialog and the handheld are shown again at once"

point_in "$dialog" 250 176 && xdotool click 1
eventually "! has_window 'Video Settings'" || fail "Use Settings did not close the dialog"

# No encoder in the start-up folder: Convert Video says so in a message box.
point 312 116 && xdotool click 1
eventually "has_window 'Convert Video'" || fail "no message box: $(shown_titles)"
[ "$(shown_titles)" = "$(printf '%s\n' 'Convert Video' 'Vexor Video Converter' | sort)" ] \
    || fail "windows shown: $(shown_titles)"
xdotool key --window "$(window_named 'Convert Video')" Return 2>/dev/null || true
xdotool windowactivate --sync "$(window_named 'Convert Video')" 2>/dev/null || true
xdotool key Return
eventually "! has_window 'Convert Video'" || fail "the message box did not close"
pass "the message box is titled 'Convert Video'"

point 150 116 && xdotool click 1
eventually "has_window 'Open'" || fail "no file dialog: $(shown_titles)"
[ "$(shown_titles)" = "$(printf '%s\n' 'Open' 'Vexor Video Converter' | sort)" ] \
    || fail "windows shown: $(shown_titles)"
xdotool windowactivate --sync "$(window_named 'Open')" 2>/dev/null || true
xdotool key Escape
eventually "! has_window 'Open'" || fail "the file dialog did not close"
pass "the file dialog is titled 'Open'"

point 452 5 && xdotool click 1
eventually '! running "$program_pid"' || fail "the close cross did not end the program"
ended_cleanly
pass "the close cross ends the program"
echo "Screenshots: $shots"
