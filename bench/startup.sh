#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up of Examora with journals of 0, 10,000 and 100,000 records beside an empty Qt dialog and
# one with a menu bar and a line of text, each started RUNS times on the offscreen platform, or
# on the one QT_QPA_PLATFORM names (xcb with DISPLAY on an X server): median wall seconds and
# peak KiB.
#   bench/startup.sh BIN_DIR [RUNS]
set -eu
bin=$1 runs=${2:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$work/run"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

measure() { # label command...
    label=$1; shift
    : >"$work/times"
    "$@" >/dev/null 2>&1 # warm-up
    i=0
    while [ $i -lt "$runs" ]; do
        /usr/bin/time -f '%e %M' -a -o "$work/times" "$@" >/dev/null 2>&1
        i=$((i + 1))
    done
    printf '%-28s %6s s %8s KiB\n' "$label" "$(cut -d' ' -f1 "$work/times" | median)" \
        "$(cut -d' ' -f2 "$work/times" | median)"
}

measure "empty Qt dialog" "$bin/emptydialog_probe"
# The empty dialog opens no font and loads no translation; this one has Qt's Russian texts, a
# menu bar and a line of Cyrillic, which any window of Examora cannot do without.
measure "dialog, menu and a text" "$bin/emptydialog_probe" --with-text
for n in 0 10000 100000; do
    home="$work/j$n"
    mkdir -p "$home/data" "$home/config"
    [ "$n" -eq 0 ] || XDG_DATA_HOME="$home/data" "$bin/startup_probe" --fill "$n" >/dev/null 2>&1
    # The weekly check in the background is not due: it ran (here, in the first start).
    XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" "$bin/startup_probe" >/dev/null 2>&1
    date -u +%FT%TZ >"$home/data/Examora/journal.sqlite-checked"
    measure "Examora, $n records" env XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
        "$bin/startup_probe"
done
