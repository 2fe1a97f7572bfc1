#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows installer under Wine, each case in a fresh copy of a Wine
# prefix of the test's own (its user folders real folders in it, so nothing
# reaches the home folder of whoever runs the test):
#   - installed silently (/S), the program folder holds exactly the deployed
#     files and the uninstaller, the Start-menu entry names the program, its
#     folder and its icon, and "Apps" has the uninstaller's entry;
#   - where the deployed program is the real one (its Qt DLLs are there),
#     started as the Start-menu entry says, it shows its window, works in
#     Videos\Vexor Video Converter with a copy of the front there, and
#     Convert Video writes output.avi there through the front;
#   - uninstalled as "Apps" says (QuietUninstallString), it leaves the
#     prefix's files and registry as they were before the install, but for
#     the user's own files in the work folder, which stay.
#
#   installer_wine.sh INSTALLER.exe DEPLOY SHORTCUT.exe STANDIN.exe TEMPLATE
#
# DEPLOY is the folder the installer was made from; SHORTCUT.exe reads a
# .lnk (Shortcut.cpp); STANDIN.exe stands in for FFmpeg; TEMPLATE is where
# the Wine prefix the cases copy is kept between runs (made on first use).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -eq 5 ] || { echo "usage: $0 INSTALLER.exe DEPLOY SHORTCUT.exe STANDIN.exe TEMPLATE" >&2; exit 2; }
installer=$(realpath "$1")
deploy=$(realpath "$2")
shortcut_tool=$(realpath "$3")
standin=$(realpath "$4")
template=$(realpath --canonicalize-missing "$5")

# Makes the template (or says why Wine cannot start: exit 77, a skip).
said=$("$here/wine-run" "$template" --check) || { status=$?; printf '%s\n' "$said"; exit "$status"; }

# shellcheck source=../x11/xsession.sh
. "$here/../x11/xsession.sh"

# Wine's programs are ended by id (the mark xsession.sh gives them, which
# every Wine process started from the test carries) before the test's folder
# with the prefixes goes: asked to end, and after 3 s made to (a Wine
# service process can outlive its server and then takes no notice of
# SIGTERM); at most 5 s in all. A signal that ends the test ends them too.
finish() {
    local status=$? pid left round
    for round in $(seq 50); do
        left=$(marked_processes)
        [ -n "$left" ] || break
        for pid in $left; do
            if ((round <= 30)); then kill "$pid"; else kill -KILL "$pid"; fi 2>/dev/null || true
        done
        sleep 0.1
    done
    (exit "$status")
    cleanup
}
trap finish EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

export WINEDEBUG=-all
# No .NET or HTML engine offers, and no menu entries of Wine's own for the
# host's desktop: Wine would write those into the home folder.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export HOME=$work/home
mkdir -p "$HOME"
wine=$(command -v wine64 || command -v wine)

program_files='C:\Program Files\Vexor Video Converter'
link='C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Vexor Video Converter.lnk'
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\VexorVideoConverter'
real_program=no
[ -f "$deploy/Qt6Widgets.dll" ] && real_program=yes

# A Unix path as Wine's programs name it.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
# Wine's own answers, without its carriage returns.
w() { "$wine" "$@" 2>&1 | tr -d '\r'; }
# Waits until every program in the prefix has ended and Wine's server has
# written the registry out and gone, at most 60 s.
settle() { timeout 60 wineserver -w || fail "Wine's programs in the prefix did not end within 60 s"; }

# A fresh prefix from the template, the user's folders, which the template
# links to the home folder of whoever made it, made real folders in it.
fresh_prefix() {
    export WINEPREFIX=$work/prefix-$1
    cp -a "$template" "$WINEPREFIX"
    local user
    for user in "$WINEPREFIX"/drive_c/users/*/; do
        find "$user" -maxdepth 1 -type l -exec sh -c 'rm "$1" && mkdir "$1"' sh {} \;
    done
    videos_unix=$(echo "$WINEPREFIX"/drive_c/users/"$(id -un)"/Videos)
    [ -d "$videos_unix" ] || fail "the prefix has no Videos folder at $videos_unix"
    work_unix="$videos_unix/Vexor Video Converter"
    # Wine's own first start in a prefix changes it: done before it is taken.
    w cmd /c exit >/dev/null
    settle
}

# The prefix's files and registry, one line an entry, to compare. Registry
# files: a key's time stamps and Wine's own hardware keys, which every start
# of Wine writes anew (display adapters, monitors, network cards), left out.
snapshot() {
    (cd "$WINEPREFIX" && find . -path ./dosdevices -prune -o ! -name '*.reg' -printf '%y %s %T@ %p\n' | sort)
    local file
    for file in system.reg user.reg userdef.reg; do
        awk -v file="$file" '
            /^\[/ { key = $0; sub(/\] [0-9]+$/, "]", key); print file " " key; next }
            /^#time=/ || /^$/ || /^;/ || /^WINE REGISTRY/ || /^#arch=/ { next }
            { line = $0; while (line ~ /\\$/ && (getline more) > 0) line = substr(line, 1, length(line) - 1) more
              print file " " key " " line }' "$WINEPREFIX/$file"
    done | grep -v -E '\[System\\\\CurrentControlSet\\\\(Control\\\\(Class|DeviceClasses|Video)|Enum)\\\\' \
        | grep -v -E '\[Software\\\\(Wow6432Node\\\\)?Microsoft\\\\Windows NT\\\\CurrentVersion\\\\NetworkCards' \
        | grep -v -E '\[HARDWARE\\\\' | sort
}

# One value of the uninstaller's key in "Apps", as reg.exe read the whole
# key last (read_key).
read_key() { w reg query "$key" >"$work/key.txt"; }
registry_value() {
    awk -v name="$1" '$1 == name { sub(/^ *[^ ]+ +[^ ]+ +/, ""); print }' "$work/key.txt"
}

install_and_check() {
    local status=0
    w "$installer" /S >"$work/install.log" || status=$?
    settle
    [ "$status" = 0 ] || fail "the installer ended with status $status: $(cat "$work/install.log")"

    local installed="$WINEPREFIX/drive_c/Program Files/Vexor Video Converter"
    local expected actual
    expected=$( (cd "$deploy" && find . -type f -printf '%P\n'; echo uninstall.exe) | sort)
    actual=$(cd "$installed" && find . -type f -printf '%P\n' | sort)
    [ "$actual" = "$expected" ] || fail "the program folder holds:
$actual
not:
$expected"
    (cd "$deploy" && find . -type f -printf '%P\n') | while IFS= read -r file; do
        cmp -s "$deploy/$file" "$installed/$file" || fail "$file was installed other than deployed"
    done || exit 1

    local read
    read=$(w "$shortcut_tool" "$link") || fail "the Start-menu entry cannot be read: $read"
    [ "$read" = "target=$program_files\\vexor-video-converter.exe
arguments=
folder=$program_files
icon=$program_files\\vexor-video-converter.exe,0" ] || fail "the Start-menu entry reads:
$read"

    local name value
    read_key
    while IFS='|' read -r name value; do
        [ "$(registry_value "$name")" = "$value" ] \
            || fail "Apps: $name is \"$(registry_value "$name")\", not \"$value\"; reg.exe read:
$(cat "$work/key.txt")
the installer said: $(cat "$work/install.log")"
    done <<ROWS
DisplayName|Vexor Video Converter
DisplayIcon|"$program_files\\vexor-video-converter.exe",0
DisplayVersion|1.0
Publisher|The Vexor Video Converter developers
InstallLocation|$program_files
UninstallString|"$program_files\\uninstall.exe"
QuietUninstallString|"$program_files\\uninstall.exe" /S
NoModify|0x1
NoRepair|0x1
ROWS
    # What Explorer shows as the size: the installed files in KiB, within
    # one KiB a file for the rounding.
    local size kib files
    size=$(( $(registry_value EstimatedSize) ))
    kib=$(find "$installed" -type f -printf '%s\n' | awk '{ total += $1 } END { print int(total / 1024) }')
    files=$(find "$installed" -type f | wc -l)
    (( size >= kib - files && size <= kib + files )) \
        || fail "Apps: EstimatedSize is $size KiB, the installed files $kib KiB"
}

# Uninstalls as "Apps" does, by its quiet command, and waits for the
# uninstaller's copy of itself in the temporary folder to end too.
uninstall() {
    local quiet status=0
    read_key
    quiet=$(registry_value QuietUninstallString)
    [ -n "$quiet" ] || fail "Apps has no quiet uninstall command"
    # Through a batch file, so cmd reads the command line as Windows runs it,
    # quotes and all.
    printf '@%s\r\n' "$quiet" >"$work/uninstall.cmd"
    w cmd /c "$(windows_path "$work/uninstall.cmd")" >"$work/uninstall.log" || status=$?
    settle
    [ "$status" = 0 ] || fail "the uninstaller ended with status $status: $(cat "$work/uninstall.log")"
    # The uninstaller runs from a copy of itself in the user's temporary
    # folder, so that its own file can go; that copy cannot always delete
    # itself when it ends and then leaves itself to Windows' next start
    # (PendingFileRenameOperations), as every such uninstaller does. The
    # comparison is after that start, Wine's own restart.
    w wineboot --restart >/dev/null
    settle
}

# Lines only in the second snapshot, or only in the first.
# A folder's time changes as files come and go in it: only files keep theirs.
changes() {
    local untimed='s/^\([dl]\) \([0-9]*\) [0-9.]* /\1 \2 /'
    diff <(sed "$untimed" "$1" | sort) <(sed "$untimed" "$2" | sort) | grep '^[<>]' | sed 's/^\([<>] f [0-9]*\) [0-9.]* /\1 /' || true
}

# --- Cases without the program: what the work folder holds at uninstall ---
# Each row: a name | what is put into the work folder before the uninstall
# (copy: the program's copy of the front, as Windows' CopyFile makes it,
# size and time kept; video: a video of the user's; own: a file of the
# user's named ffmpeg.exe) | what of it stays.
cases=0
while IFS='|' read -r name put stays; do
    cases=$((cases + 1))
    fresh_prefix "$cases"
    snapshot >"$work/before"
    install_and_check
    pass "$name: installed silently, the program folder, the Start-menu entry and Apps as they should be"

    installed_front="$WINEPREFIX/drive_c/Program Files/Vexor Video Converter/ffmpeg.exe"
    mkdir -p "$work_unix"
    for what in $put; do
        case $what in
        copy) cp --preserve=timestamps "$installed_front" "$work_unix/ffmpeg.exe" ;;
        video) echo "a video of the user's" >"$work_unix/output.avi" ;;
        own) cp "$standin" "$work_unix/ffmpeg.exe" ;;
        esac
    done
    uninstall
    snapshot >"$work/after"
    expected_changes=
    for what in $stays; do
        case $what in
        folder) expected_changes+="> d 4096 ./drive_c/users/$(id -un)/Videos/Vexor Video Converter"$'\n' ;;
        video) expected_changes+="> f 22 ./drive_c/users/$(id -un)/Videos/Vexor Video Converter/output.avi"$'\n' ;;
        own) expected_changes+="> f $(stat -c %s "$standin") ./drive_c/users/$(id -un)/Videos/Vexor Video Converter/ffmpeg.exe"$'\n' ;;
        esac
    done
    actual_changes=$(changes "$work/before" "$work/after" | sort)
    expected_changes=$(printf '%s' "$expected_changes" | sort)
    [ "$actual_changes" = "$expected_changes" ] || fail "$name: after the uninstall, the prefix differs from before:
$actual_changes
expected:
$expected_changes"
    kept=; [ -z "$stays" ] || kept=", but for what of the user's stays: $stays"
    pass "$name: the uninstaller leaves the prefix as it was$kept"
    rm -rf "$WINEPREFIX"
done <<'ROWS'
the program's copy of the front alone|copy|
the program's copy and a video of the user's|copy video|folder video
a file of the user's named ffmpeg.exe|own|folder own
ROWS

# --- The installed program, started as the Start-menu entry says ----------
if [ "$real_program" = no ]; then
    echo "SKIP: the deployed program is a stand-in (no Qt DLLs in $deploy), so it is not started"
    exit 0
fi
fresh_prefix program
snapshot >"$work/before"
install_and_check
pass "the program: installed silently, the program folder, the Start-menu entry and Apps as they should be"

start_x
mkdir "$work/encoder" "$work/my videos"
cp "$standin" "$work/encoder/ffmpeg.exe"
printf 'not a real video\n' >"$work/my videos/holiday clip.mp4"
record=$work/record.txt
export VEXOR_FFMPEG STANDIN_RECORD STANDIN_WRITE=avi
VEXOR_FFMPEG=$(windows_path "$work/encoder/ffmpeg.exe")
STANDIN_RECORD=$(windows_path "$record")
runs_ended() { grep -c '^end ' "$record" 2>/dev/null || true; }

# Into a file: the program keeps the output it inherits open while it runs.
"$wine" "$shortcut_tool" --start "$link" >"$work/started.txt" 2>&1 \
    || fail "the Start-menu entry did not start the program: $(cat "$work/started.txt")"
window=$(EVENTUALLY_SECONDS=60 await_drawn 'Vexor Video Converter' 466x289 60 150 '#141518') \
    || fail "the installed program showed no window; it said: $(cat "$work/started.txt")
$(screen_and_processes)"
installed_front="$WINEPREFIX/drive_c/Program Files/Vexor Video Converter/ffmpeg.exe"
cmp -s "$installed_front" "$work_unix/ffmpeg.exe" \
    || fail "the work folder $work_unix has no copy of the front: $(ls -la "$work_unix" 2>&1)"
# The uninstaller knows the copy by these two.
[ "$(stat -c '%s %Y' "$work_unix/ffmpeg.exe")" = "$(stat -c '%s %Y' "$installed_front")" ] \
    || fail "the front's copy has not the installed front's size and time"
pass "started as the Start-menu entry says, it shows its window and puts the front into Videos\\Vexor Video Converter"

video=$(windows_path "$work/my videos/holiday clip.mp4")
point_in "$window" 152 116 && xdotool click 1
file_dialog() { search_windows --onlyvisible --class vexor-video-converter | grep -v "^$window\$" | head -1; }
EVENTUALLY_SECONDS=20 eventually '[ -n "$(file_dialog)" ]' || fail "the file dialog did not open"
dialog=$(file_dialog)
# Windows gives a new dialog the keyboard; with no window manager, the test does.
xdotool windowfocus --sync "$dialog" 2>/dev/null
eventually '[ "$(xdotool getwindowfocus 2>/dev/null)" = "$dialog" ]' || fail "the file dialog did not get the keyboard"
xdotool type --delay 2 "$video" && xdotool key Return
eventually '[ -z "$(file_dialog)" ]' || fail "the file dialog did not close"
point_in "$window" 312 116 && xdotool click 1
EVENTUALLY_SECONDS=30 eventually '[ "$(runs_ended)" = 1 ]' || fail "Convert Video started no encoder: $(cat "$record" 2>/dev/null)"
work_windows="C:\\users\\$(id -un)\\Videos\\Vexor Video Converter"
grep -qxF "folder $work_windows" "$record" || fail "FFmpeg did not run in the work folder: $(cat "$record")"
# The dialog's answer may come with either slash; Windows takes both.
tr '/' '\\' <"$record" | grep -qxF "arg $video" || fail "FFmpeg did not get the chosen video: $(cat "$record")"
EVENTUALLY_SECONDS=20 eventually '[ "$(head -c 4 "$work_unix/output.avi" 2>/dev/null)" = RIFF ]' \
    || fail "no output.avi in the work folder: $(ls -la "$work_unix")"
pass "Convert Video writes output.avi into the work folder through the front there"

# The front's console holds its window with "Press Enter to close this
# window": Enter there, as a person presses it, and the close glyph.
console_window() {
    local id
    for id in $(search_windows --onlyvisible --name '.'); do
        case "$(xprop -id "$id" WM_CLASS 2>/dev/null)" in *conhost* | *wineconsole*) echo "$id" && return ;; esac
    done
}
EVENTUALLY_SECONDS=10 eventually '[ -n "$(console_window)" ]' || fail "no console window for the front"
console=$(console_window)
xdotool windowfocus --sync "$console" 2>/dev/null
eventually '[ "$(xdotool getwindowfocus 2>/dev/null)" = "$console" ]' || fail "the console did not get the keyboard"
# The title says Done once the run has ended; the front empties the
# console's input just before it waits for Enter, so an Enter that came
# before is lost, as it would be on Windows: pressed again until the window
# goes, as a person would.
EVENTUALLY_SECONDS=20 eventually 'xprop -id "$console" WM_NAME 2>/dev/null | grep -q "\"Done "' \
    || fail "the front's console does not say Done: $(xprop -id "$console" WM_NAME 2>&1)"
for _ in $(seq 10); do
    xdotool key Return
    EVENTUALLY_SECONDS=1 eventually '[ -z "$(console_window)" ]' && break
done
[ -z "$(console_window)" ] || fail "Enter did not close the front's console"
point_in "$window" 452 5 && xdotool click 1
EVENTUALLY_SECONDS=10 eventually '! has_window "Vexor Video Converter"' || fail "the close glyph did not end the program"
settle
uninstall
snapshot >"$work/after"
# Two keys of the user's that others write, and that stay: the console's
# defaults, which Windows has from the start and Wine's console writes at
# its first window; and Qt's file dialog's last folder, which Qt keeps for
# every Qt program that names no organisation, so it is not ours to take.
actual_changes=$(changes "$work/before" "$work/after" \
    | grep -v -F -e '> user.reg [Console]' -e '> user.reg [Software\\QtProject\\OrganizationDefaults\\FileDialog]' | sort)
expected_changes=$(printf '%s\n' "> d 4096 ./drive_c/users/$(id -un)/Videos/Vexor Video Converter" \
    "> f $(stat -c %s "$work_unix/output.avi") ./drive_c/users/$(id -un)/Videos/Vexor Video Converter/output.avi" | sort)
[ "$actual_changes" = "$expected_changes" ] || fail "the program: after the uninstall, the prefix differs from before:
$actual_changes
expected:
$expected_changes"
pass "the program: the uninstaller leaves the prefix as it was, but for the user's output.avi and its folder"
