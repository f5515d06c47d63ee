#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Peak memory of examora-tool's check, export and import of a test of QUESTIONS questions (the
# shape of the exchange benchmarks' tests), and of a file of 10 MB of empty lines, each beside
# the size of its input: peak KiB and peak over input.
#   bench/exchange-memory.sh TOOL [QUESTIONS]
set -eu
tool=$1 questions=${2:-100000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# "Сколько"/"Выберите"/"четыре" in Windows-1251, as the benchmarks write them.
awk -v n="$questions" 'BEGIN {
    for (i = 1; i <= n; ++i) {
        r = i % 4
        printf "\301\373\341\345\360\350\362\345 one answer, block %d\r\n", i
        printf "%d. \321\352\356\353\374\352\356 how much is %d + %d = ...?\r\n", i, i, i
        printf "%s1. answer %d\r\n", r == 0 ? "`" : "", i
        printf "%s2. answer %d\r\n", r == 1 ? "`" : "", 2 * i
        printf "%s3. answer three %d\r\n", r == 2 ? "`" : "", i
        printf "%s4. \367\345\362\373\360\345 %d\r\n", r == 3 ? "`" : "", i
    }
    printf "~\316\352ay!"
}' >"$work/test.exm"
awk 'BEGIN { for (i = 0; i < 5 * 1024 * 1024; ++i) printf "\r\n" }' >"$work/empty.exm"
for to in gift aiken xml; do
    "$tool" export --to $to "$work/test.exm" "$work/test.$to" >/dev/null 2>&1 || true
done

measure() { # label input command...
    label=$1 input=$2; shift 2
    kib=$(/usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -n 1)
    size=$(($(wc -c <"$input") / 1024))
    printf '%-24s input %8s KiB  peak %8s KiB  %5s x\n' "$label" "$size" "$kib" \
        "$(awk -v p="$kib" -v s="$size" 'BEGIN { printf "%.2f", p / s }')"
}

measure "check" "$work/test.exm" "$tool" check "$work/test.exm"
measure "check, empty lines" "$work/empty.exm" "$tool" check "$work/empty.exm"
for to in gift aiken xml; do
    measure "export $to" "$work/test.exm" "$tool" export --to $to "$work/test.exm" "$work/out.$to"
done
for from in gift aiken xml; do
    measure "import $from" "$work/test.$from" "$tool" import --from $from "$work/test.$from" \
        "$work/in-$from.exm"
done
