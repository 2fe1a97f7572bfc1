#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs some of a QtTest program's rows: those whose "function tag" (or
# "function", for a function without rows), as the program's -datatags
# lists them, match an extended regular expression (--only) or do not
# (--except). The rows are chosen afresh from the program on every run, so a
# row added to the program is run by one of the two and never left out.
#
# Usage: qtest_rows.sh --only|--except REGEX PROGRAM
set -euo pipefail

[ $# = 3 ] || { echo "usage: $0 --only|--except REGEX PROGRAM" >&2; exit 2; }
mode=$1 pattern=$2 program=$3
case $mode in
--only) wanted=yes ;;
--except) wanted=no ;;
*) echo "$0: $mode is neither --only nor --except" >&2; exit 2 ;;
esac

listed=$("$program" -datatags) || { echo "$0: $program -datatags failed" >&2; exit 1; }
rows=()
while read -r _ function tag; do
    matches=no
    [[ "$function${tag:+ $tag}" =~ $pattern ]] && matches=yes
    [ $matches = $wanted ] && rows+=("$function${tag:+:$tag}")
done <<<"$listed"

# With no rows named, QtTest would run them all.
((${#rows[@]})) || { echo "$0: no row of $program is chosen by $mode '$pattern'" >&2; exit 1; }
exec "$program" "${rows[@]}"
