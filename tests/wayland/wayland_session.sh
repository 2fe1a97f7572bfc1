#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts a weston of the test's own (headless, drawing with pixman, with
# screenshots allowed) on a desktop of one known colour, runs the test
# program in it as a native Wayland client, and stops weston again.
#
# Every wait is bounded and ends well inside ctest's time-out (120 s), so
# that a test program that hangs is ended here, with the stacks of its
# threads (where gdb is installed) and weston's log, and everything the
# script started is ended by its process id, also on a failure or a signal.
#
# Usage: wayland_session.sh TEST_PROGRAM SCREENSHOT_FOLDER
set -euo pipefail

test_program=$(realpath "$1")
mkdir -p "$2"
VEXOR_SCREENSHOTS=$(realpath "$2")
export VEXOR_SCREENSHOTS

# The test program's time in all, and each test function's (QtTest's own
# watchdog, which names the function): a run takes a few seconds, and its
# slowest function well under half a minute even on a loaded machine.
test_limit_s=90
export QTEST_FUNCTION_TIMEOUT=${QTEST_FUNCTION_TIMEOUT:-60000}
# How long weston has to open its socket, and to end once asked to.
weston_start_limit_s=10
weston_stop_limit_s=5

# Whether a process is still running (a child that ended stays a zombie
# until waited for, and kill -0 would still find it).
running() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    [ "${stat%% *}" != Z ]
}

# Waits for the processes to end, for $1 seconds at most; false if one is
# still running then.
await_end() {
    local deadline=$((SECONDS + $1)) pid left
    shift
    for (( ; ; )); do
        left=
        for pid in "$@"; do
            running "$pid" && left=$pid
        done
        [ -z "$left" ] && return 0
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# The process and all its descendants, parents first.
process_tree() {
    local child
    echo "$1"
    for child in $(pgrep -P "$1"); do
        process_tree "$child"
    done
}

# Ends the process and its descendants, as end_processes does.
end_tree() {
    local -a tree
    mapfile -t tree < <(process_tree "$2")
    end_processes "$1" "${tree[@]}"
}

# Asks the processes to end, and kills those still there after $1 seconds.
end_processes() {
    local limit=$1
    shift
    (($#)) || return 0
    kill -TERM "$@" 2>/dev/null || true
    await_end "$limit" "$@" && return 0
    kill -KILL "$@" 2>/dev/null || true
    await_end 1 "$@" || echo "processes $* would not end"
}

runtime=$(mktemp -d)
chmod 700 "$runtime"
weston_pid=
test_pid=
cleanup() {
    set +e
    # The test program with what it started (weston-screenshooter), and
    # weston with its helper clients (the desktop shell, the on-screen
    # keyboard), each by its process id.
    [ -n "$test_pid" ] && end_tree 1 "$test_pid"
    if [ -n "$weston_pid" ]; then
        end_tree "$weston_stop_limit_s" "$weston_pid"
        wait "$weston_pid" 2>/dev/null
    fi
    rm -rf "$runtime"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
    echo "--- weston's log"
    cat "$runtime/weston.log"
    echo "FAIL: $1"
    exit 1
}

cat >"$runtime/weston.ini" <<'INI'
[core]
idle-time=0
[shell]
background-color=0xff3a6186
panel-position=none
locking=false
animation=none
startup-animation=none
INI

export XDG_RUNTIME_DIR=$runtime
weston --backend=headless-backend.so --use-pixman --debug --socket=wayland-test \
    --config="$runtime/weston.ini" --width=1024 --height=768 >"$runtime/weston.log" 2>&1 &
weston_pid=$!
deadline=$((SECONDS + weston_start_limit_s))
until [ -S "$runtime/wayland-test" ]; do
    running "$weston_pid" || fail "weston ended before it opened its socket"
    ((SECONDS < deadline)) || fail "weston opened no socket within $weston_start_limit_s s"
    sleep 0.1
done

unset DISPLAY
export WAYLAND_DISPLAY=wayland-test QT_QPA_PLATFORM=wayland
# The headless back end has no seat, and Qt 6.4's Wayland text input then
# crashes when a line edit draws its cursor (the file dialog's); a desktop
# always has a seat. The compose input method needs none.
export QT_IM_MODULE=compose
"$test_program" &
test_pid=$!
if ! await_end "$test_limit_s" "$test_pid"; then
    echo "--- the test program (process $test_pid) did not end within $test_limit_s s; its threads:"
    if command -v gdb >/dev/null; then
        timeout 20 gdb -p "$test_pid" -batch -ex 'thread apply all bt' 2>&1 || true
    else
        echo "(gdb is not installed)"
    fi
    end_tree 1 "$test_pid"
    test_pid=
    fail "the test program hung"
fi
status=0
wait "$test_pid" || status=$?
test_pid=
[ "$status" = 0 ] || fail "the test program ended with status $status"
