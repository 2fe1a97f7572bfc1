# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the X tests: an X server of the test's own, a desktop backdrop,
# and small helpers to find windows and move the real pointer.
# Sets $work, a temporary folder removed at exit with everything started
# from it; add the ids of processes to end at exit to $pids.

work=$(mktemp -d)
pids=()
passed=0

# Every process started from the test carries this mark in its environment,
# also the terminals and encoders the program starts in sessions of their
# own, which the test never learns the ids of from a start of its own.
export VEXOR_TEST_SESSION=$work

# The ids of the processes that carry this test's mark, this shell excepted.
marked_processes() {
    local entry pid
    for entry in /proc/[0-9]*/environ; do
        pid=${entry#/proc/}
        pid=${pid%/environ}
        [ "$pid" != $$ ] && [ "$pid" != "$BASHPID" ] || continue
        { tr '\0' '\n' <"$entry"; } 2>/dev/null | grep -qxF "VEXOR_TEST_SESSION=$work" && echo "$pid"
    done
}

cleanup() {
    local status=$?
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in $(marked_processes); do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
    echo "$passed passed, $([ "$status" = 0 ] && echo 0 || echo 1) failed"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; exit 1; }
pass() { echo "PASS: $*"; passed=$((passed + 1)); }

# Polls a condition, one shell text evaluated afresh each time, for up to
# $EVENTUALLY_SECONDS (default 5) seconds.
eventually() {
    local tries=$(( ${EVENTUALLY_SECONDS:-5} * 10 ))
    for _ in $(seq "$tries"); do
        if eval "$1"; then return 0; fi
        sleep 0.1
    done
    return 1
}

# What the handheld needs of a video file, on one line: the picture's codec,
# tag, size and rate, then the sound's codec and rate. A good output.avi
# reads "mpeg4 XVID 320 240 30/1 mp3 48000".
HANDHELD_FORMAT="mpeg4 XVID 320 240 30/1 mp3 48000"
handheld_format() {
    {
        ffprobe -v error -select_streams v:0 -of default=nw=1:nk=1 \
            -show_entries stream=codec_name,codec_tag_string,width,height,avg_frame_rate "$1"
        ffprobe -v error -select_streams a:0 -of default=nw=1:nk=1 -show_entries stream=codec_name,sample_rate "$1"
    } | paste -s -d ' '
}

# Starts Xvfb on a free display, 1024x768 unless $X_SCREEN says otherwise,
# and exports DISPLAY. -noreset keeps the backdrop when the last client goes away.
start_x() {
    local screen=${X_SCREEN:-1024x768}
    Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
    pids+=($!)
    eventually '[ -s "$work/display" ]' || fail "Xvfb did not start"
    export DISPLAY=":$(cat "$work/display")"
    convert -size "$screen" gradient:'#3a6186-#89253e' "$work/backdrop.png"
    timeout 10 display -window root "$work/backdrop.png" || true
}

# Starts the program from the work folder, with its output kept in a log.
start_program() {
    (cd "$work" && exec "$1") >"$work/program.log" 2>&1 &
    program_pid=$!
    pids+=("$program_pid")
}

# Starts openbox on the X server and waits until it manages the screen; its
# id is in $openbox_pid, and among $pids.
start_openbox() {
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    openbox_pid=$!
    pids+=("$openbox_pid")
    eventually 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "openbox did not start"
}

# Starts the program at the scale given (QT_SCALE_FACTOR, for it alone) and
# waits for its main window, whose id it leaves in $window. The third
# argument names the case in a failure.
start_main_window() {
    export QT_SCALE_FACTOR=$1
    start_program "$2"
    unset QT_SCALE_FACTOR
    eventually "has_window 'Vexor Video Converter'" || fail "$3: the main window did not appear"
    window=$(window_named 'Vexor Video Converter')
}

# A window's frame as the window manager drew it, or the window itself where
# none is: "x y width height".
frame_of() {
    local id=$1 x y w h left right top bottom
    read -r x y < <(origin_of "$id")
    read -r w h < <(xwininfo -id "$id" | awk '/Width:/ {w=$NF} /Height:/ {h=$NF} END {print w, h}')
    read -r left right top bottom < <(xprop -id "$id" _NET_FRAME_EXTENTS \
        | sed -n 's/.*= \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\)$/\1 \2 \3 \4/p') || true
    echo $((x - ${left:-0})) $((y - ${top:-0})) $((w + ${left:-0} + ${right:-0})) $((h + ${top:-0} + ${bottom:-0}))
}
# Whether a window's frame lies wholly on a screen of the width and height given.
inside() {
    local fx fy fw fh
    read -r fx fy fw fh < <(frame_of "$1")
    [ "$fx" -ge 0 ] && [ "$fy" -ge 0 ] && [ $((fx + fw)) -le "$2" ] && [ $((fy + fh)) -le "$3" ]
}

# Once the program has ended: it ended well, and no sanitizer in a
# sanitizer build had anything to say about it.
ended_cleanly() {
    local status=0
    wait "$program_pid" || status=$?
    [ "$status" = 0 ] || fail "the program ended with status $status: $(cat "$work/program.log")"
    if grep -q -E 'runtime error|Sanitizer' "$work/program.log"; then
        fail "the program's log has a sanitizer report: $(cat "$work/program.log")"
    fi
}

# Watches a window's mapping and properties through the events the X server
# queues for them as they happen, so that a state held only for a moment is
# seen all the same (reading a property when told of its change may already
# find the next value). Once `watch_window NAME WINDOW` has returned, every
# later event is read, in order, by `await_event NAME PATTERN [MILLISECONDS]`,
# which returns once an event matches the pattern, or fails at the deadline
# (by default $EVENTUALLY_SECONDS, or 5 s). Events read as one line each:
# "UnmapNotify", "MapNotify", "PropertyNotify WM_STATE PropertyNewValue".
# Those read so far are in $work/watch-NAME.log.
watch_window() {
    local name=$1 window=$2 fd try
    mkfifo "$work/watch-$name"
    # sed -u passes each line on as it comes; mawk would wait for more.
    xev -id "$window" -event structure -event property 2>/dev/null \
        | sed -u -n -e '/^PropertyNotify event,/d' -e 's/^\([A-Za-z]*\) event,.*/\1/p' \
            -e 's/^ *atom [^ ]* (\([^)]*\)), .*state \([A-Za-z]*\)$/PropertyNotify \1 \2/p' \
            >"$work/watch-$name" &
    pids+=($!)
    exec {fd}<"$work/watch-$name"
    printf -v "watch_fd_$name" %s "$fd"
    # A property of the test's own, changed and its change seen, tells that
    # xev listens; one changed before it did goes unseen: changed anew.
    for try in $(seq 25); do
        xprop -id "$window" -f _VEXOR_TEST_MARK 8s -set _VEXOR_TEST_MARK "$name $try"
        await_event "$name" "PropertyNotify _VEXOR_TEST_MARK *" 200 && return 0
    done
    fail "could not watch window $window: $(events_seen "$name")"
}

await_event() {
    local name=$1 pattern=$2 fd="watch_fd_$1" line left
    local deadline=$((${EPOCHREALTIME/./} + ${3:-$((${EVENTUALLY_SECONDS:-5} * 1000))} * 1000))
    while left=$((deadline - ${EPOCHREALTIME/./})) && [ "$left" -gt 0 ]; do
        IFS= read -r -t "$((left / 1000000)).$(printf %06d $((left % 1000000)))" -u "${!fd}" line || return 1
        printf '%s\n' "$line" >>"$work/watch-$name.log"
        # shellcheck disable=SC2254 # the pattern is a pattern
        case "$line" in $pattern) return 0 ;; esac
    done
    return 1
}

# The events of a watched window read so far, on one line.
events_seen() { paste -s -d ',' "$work/watch-$1.log" 2>/dev/null | sed 's/,/, /g'; }

# The colour of a pixel of a window, given in its own coordinates, as the
# screen shows it: #RRGGBB.
pixel_in() {
    local ox oy
    read -r ox oy < <(origin_of "$1")
    import -window root -crop "1x1+$((ox + $2))+$((oy + $3))" -depth 8 txt:- 2>/dev/null \
        | sed -n 's/.* \(#[0-9A-F]\{6\}\) .*/\1/p'
}

# A window's size, as "WIDTHxHEIGHT".
size_of() { xwininfo -id "$1" | awk '/^  Width:/ {w=$NF} /^  Height:/ {h=$NF} END {print w "x" h}'; }

# The ids of the windows that xdotool search finds for these arguments, one
# a line. Debian 12's xdotool ends with BadWindow when any window goes away
# while it searches (Wine's and dialogs' windows come and go): it is asked
# again then, so that such a search is not taken for one that found nothing.
search_windows() {
    local said status try
    for try in $(seq 20); do
        status=0
        said=$(xdotool search "$@" 2>&1) || status=$?
        case $said in *BadWindow*) continue ;; esac
        grep -E '^[0-9]+$' <<<"$said"
        return "$status"
    done
    return 1
}

# Waits until a visible window of this title is at its final size and
# drawn: the pixel at X Y of it shows COLOUR. Then the program has dealt
# with the window's showing and takes the pointer's events on it. Prints
# the window's id. The windows are looked up afresh each time, so that a
# window replaced by another of the same title before it was drawn is not
# waited on to the end. Where none is drawn in time, says on standard
# error what it saw last.
await_drawn() {
    local title=$1 size=$2 x=$3 y=$4 colour=$5 id seen=
    drawn() {
        local candidate now pixel
        seen=
        for candidate in $(search_windows --onlyvisible --name "^$title\$"); do
            now=$(size_of "$candidate" 2>/dev/null)
            pixel=$(pixel_in "$candidate" "$x" "$y" 2>/dev/null)
            seen+="${seen:+, }window $candidate at ${now:-no size} showing ${pixel:-no pixel} at $x,$y"
            if [ "$now" = "$size" ] && [ "$pixel" = "$colour" ]; then
                id=$candidate
                return 0
            fi
        done
        return 1
    }
    if ! eventually drawn; then
        echo "no window titled \"$title\" was drawn at $size with $colour at $x,$y within ${EVENTUALLY_SECONDS:-5} s; last seen: ${seen:-no visible window of that title}" >&2
        return 1
    fi
    echo "$id"
}

# What the screen shows and what of the test's runs, for a failure to say:
# each visible window's id, size and title, then each marked process's
# command line.
screen_and_processes() {
    local id pid
    echo "visible windows:"
    for id in $(search_windows --onlyvisible --name ''); do
        echo "  $id $(size_of "$id" 2>/dev/null) \"$(xdotool getwindowname "$id" 2>/dev/null)\""
    done
    echo "the test's processes:"
    for pid in $(marked_processes); do
        echo "  $pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | sed 's/ *$//')"
    done
}

# The id of the visible window with exactly this title.
window_named() { search_windows --onlyvisible --name "^$1\$" | head -1; }

has_window() { test -n "$(window_named "$1")"; }
running() { kill -0 "$1" 2>/dev/null; }

# A window's top-left corner on the screen, as "x y".
origin_of() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}'; }

# Chooses a video in the program's file dialog, opened from the window
# given, as a person does: types its path once the dialog has the keyboard,
# presses Return, and waits until the dialog has gone.
choose_in_file_dialog() {
    local window=$1 video=$2 dialog
    file_dialog() { search_windows --onlyvisible --class vexor-video-converter | grep -v "^$window\$" | head -1; }
    eventually '[ -n "$(file_dialog)" ]' || fail "the file dialog did not open"
    dialog=$(file_dialog)
    eventually '[ "$(xdotool getwindowfocus)" = "$dialog" ]' || fail "the file dialog did not get the keyboard"
    xdotool type --delay 2 "$video" && xdotool key Return
    eventually '[ -z "$(file_dialog)" ]' || fail "the file dialog did not close"
}

# A window beneath the program that logs every button press it gets, and
# how many it has had.
start_window_beneath() {
    xev -geometry "$1" -event button >"$work/beneath.log" &
    pids+=($!)
}
beneath_presses() { grep -c '^ButtonPress' "$work/beneath.log" || true; }

# Moves the pointer to a point given in a window's own coordinates.
point_in() {
    local ox oy
    read -r ox oy < <(origin_of "$1")
    xdotool mousemove $((ox + $2)) $((oy + $3))
}
