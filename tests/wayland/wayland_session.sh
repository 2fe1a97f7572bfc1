#!/usr/bin/env bash
# Starts a weston of the test's own (headless, drawing with pixman, with
# screenshots allowed) on a desktop of one known colour, runs the test
# program in it as a native Wayland client, and stops weston again.
#
# Usage: wayland_session.sh TEST_PROGRAM SCREENSHOT_FOLDER
set -euo pipefail

test_program=$(realpath "$1")
mkdir -p "$2"
export VEXOR_SCREENSHOTS=$(realpath "$2")

runtime=$(mktemp -d)
chmod 700 "$runtime"
weston_pid=
cleanup() {
    [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null || true
    rm -rf "$runtime"
}
trap cleanup EXIT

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
for _ in $(seq 100); do
    [ -S "$runtime/wayland-test" ] && break
    sleep 0.1
done
[ -S "$runtime/wayland-test" ] || { cat "$runtime/weston.log"; echo "FAIL: weston did not start"; exit 1; }

unset DISPLAY
export WAYLAND_DISPLAY=wayland-test QT_QPA_PLATFORM=wayland
# The headless back end has no seat, and Qt 6.4's Wayland text input then
# crashes when a line edit draws its cursor (the file dialog's); a desktop
# always has a seat. The compose input method needs none.
export QT_IM_MODULE=compose
status=0
"$test_program" || status=$?
[ "$status" = 0 ] || { echo "--- weston's log"; cat "$runtime/weston.log"; }
exit "$status"
