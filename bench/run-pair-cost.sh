#!/bin/bash
# What a pair costs the whole process on one thread, side by side with PLINK
# 1.9 in one run, on the same data:
#
#   1. 1,000 balanced loci with 1% missing calls at 400 and 2,000 samples:
#      epifront against --fast-epistasis (which fits no model; goals: ratio
#      >= 0.5 at 400 samples, >= 1.0 at 2,000) and against --epistasis (the
#      same logistic model; goal: ratio >= 20 at 400 samples);
#   2. 1,000 loci at 10,000 samples: epifront with 1% missing calls against
#      none (goal: at most 1.10 times the time);
#   3. with --array PREFIX: a PLINK fileset of public array data after QC
#      (as the README's QC section makes it), its first --array-loci loci:
#      epifront against --epistasis (goal: ratio >= 20).
#
# Every time is the wall time of the whole process (reading the data
# included); the programs run in turns, round after round, and the median
# of --rounds rounds is kept, so that the load of a shared machine falls on
# all of them alike. With --baseline BIN a second epifront build runs in the
# same turns, for a before/after ratio. Run it by hand; it is not part of CI.
#
#   bench/run-pair-cost.sh [--build DIR] [--baseline BIN] [--rounds N]
#                          [--array PREFIX] [--array-loci N] [--work DIR]
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build
baseline=""
rounds=5
array=""
array_loci=1500
work=""
while [ $# -gt 0 ]; do
    case $1 in
        --build) build=$2; shift 2 ;;
        --baseline) baseline=$2; shift 2 ;;
        --rounds) rounds=$2; shift 2 ;;
        --array) array=$2; shift 2 ;;
        --array-loci) array_loci=$2; shift 2 ;;
        --work) work=$2; shift 2 ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done
epifront=$build/epifront
generate=$build/epifront-generate
plink=$(command -v plink1.9 || command -v plink || true)
[ -x "$epifront" ] && [ -x "$generate" ] || { echo "build first: cmake --build $build" >&2; exit 1; }
[ -n "$plink" ] || { echo "needs PLINK 1.9 (Debian package plink1.9)" >&2; exit 1; }
if [ -z "$work" ]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
else
    mkdir -p "$work"
fi

calc() { awk "BEGIN { printf \"$1\", $2 }"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# wall DIR COMMAND...: the wall time of COMMAND run in DIR.
wall() {
    local dir=$1 start end
    shift
    start=$(date +%s.%N)
    (cd "$dir" && "$@" >console.txt 2>stderr.txt) || { echo "failed in $dir: $*" >&2; tail -n 5 "$dir/stderr.txt" >&2; exit 1; }
    end=$(date +%s.%N)
    calc '%.4f' "$end - $start"
}

# epifront_dir NAME INFILE: a run directory for one thread.
epifront_dir() {
    mkdir -p "$work/$1"
    printf 'dim_epi 2\nalpha 0.05\ninfile %s\noutfile results.txt\nthreads 1\n' "$2" >"$work/$1/parameters.txt"
    echo "$work/$1"
}

# csv LOCI SAMPLES MISSING: a generated data set, balanced.
csv() {
    local file=$work/data-$1x$2-m$3.csv
    [ -s "$file" ] || "$generate" --loci "$1" --samples "$2" --missing "$3" --seed 20270103 >"$file"
    echo "$file"
}

# fileset CSV: the PLINK fileset of CSV.
fileset() {
    local prefix=${1%.csv}
    if [ ! -s "$prefix.bed" ]; then
        "$here/bench/csv_to_ped.sh" "$1" "$prefix"
        "$plink" --file "$prefix" --make-bed --allow-no-sex --out "$prefix" >/dev/null
    fi
    echo "$prefix"
}

# take_turns "NAME|DIR|COMMAND" ...: each command, run in its directory,
# once a round and in turns; its times go to times[NAME] (see median_of).
declare -A times
take_turns() {
    local round turn rest name dir cmd
    times=()
    for ((round = 0; round < rounds; ++round)); do
        for turn in "$@"; do
            name=${turn%%|*}; rest=${turn#*|}
            dir=${rest%%|*}; cmd=${rest#*|}
            times[$name]+="$(wall "$dir" $cmd) "
        done
    done
}
median_of() { echo "${times[$1]}" | tr ' ' '\n' | grep . | median; }

echo "pair cost, $(date -u '+%Y-%m-%d %H:%M UTC'), $(git -C "$here" rev-parse --short HEAD 2>/dev/null || echo '?'), load $(cut -d ' ' -f 1-3 /proc/loadavg)"
echo "machine: $(nproc) processors ($(grep -m 1 'model name' /proc/cpuinfo | sed 's/.*: //')); $($plink --version | head -n 1)"
echo "times: whole-process wall time, 1 thread, median of $rounds rounds run in turns"
echo

pairs=$((1000 * 999 / 2))
for samples in 400 2000; do
    data=$(csv 1000 "$samples" 0.01)
    prefix=$(fileset "$data")
    e=$(epifront_dir "e-$samples" "$data")
    turns=("epifront|$e|$epifront")
    if [ -n "$baseline" ]; then
        b=$(epifront_dir "b-$samples" "$data")
        turns+=("baseline|$b|$baseline")
    fi
    mkdir -p "$work/p-$samples"
    turns+=("fast|$work/p-$samples|$plink --bfile $prefix --fast-epistasis --allow-no-sex --threads 1 --out fast")
    turns+=("epistasis|$work/p-$samples|$plink --bfile $prefix --epistasis --allow-no-sex --threads 1 --out epistasis")
    take_turns "${turns[@]}"
    te=$(median_of epifront) tf=$(median_of fast) tp=$(median_of epistasis)
    echo "== 1,000 loci x $samples samples, 1% missing, balanced ($pairs pairs)"
    echo "epifront $te s, plink --fast-epistasis $tf s, plink --epistasis $tp s"
    goal_fast=">= 1.0"; [ "$samples" = 400 ] && goal_fast=">= 0.5"
    echo "vs --fast-epistasis: $(calc '%.2f' "$tf / $te") (goal $goal_fast)"
    echo "vs --epistasis: $(calc '%.1f' "$tp / $te")$([ "$samples" = 400 ] && echo ' (goal >= 20)')"
    if [ -n "$baseline" ]; then
        tb=$(median_of baseline)
        echo "baseline $tb s: new/old time $(calc '%.3f' "$te / $tb")"
        cmp -s "$e/results.txt" "$b/results.txt" && echo "results: identical" || echo "results: DIFFERENT"
    fi
    echo
done

with=$(csv 1000 10000 0.01) without=$(csv 1000 10000 0)
ew=$(epifront_dir e-10000-m "$with") en=$(epifront_dir e-10000-0 "$without")
turns=("missing|$ew|$epifront" "complete|$en|$epifront")
if [ -n "$baseline" ]; then
    bw=$(epifront_dir b-10000-m "$with") bn=$(epifront_dir b-10000-0 "$without")
    turns+=("baseline-missing|$bw|$baseline" "baseline-complete|$bn|$baseline")
fi
take_turns "${turns[@]}"
tw=$(median_of missing) tn=$(median_of complete)
echo "== 1,000 loci x 10,000 samples"
echo "epifront with 1% missing $tw s, none $tn s: $(calc '%.3f' "$tw / $tn") times (goal <= 1.10)"
if [ -n "$baseline" ]; then
    echo "baseline with 1% missing $(median_of baseline-missing) s, none $(median_of baseline-complete) s: $(calc '%.3f' "$(median_of baseline-missing) / $(median_of baseline-complete)") times"
fi
echo

if [ -n "$array" ]; then
    cut=$work/array
    "$plink" --bfile "$array" --allow-no-sex --make-bed --out "$cut" \
        --extract <(head -n "$array_loci" "$array.bim" | awk '{ print $2 }') >/dev/null
    a=$(epifront_dir e-array "$cut.bed")
    mkdir -p "$work/p-array"
    turns=("epifront|$a|$epifront" "epistasis|$work/p-array|$plink --bfile $cut --epistasis --allow-no-sex --threads 1 --out epistasis")
    if [ -n "$baseline" ]; then
        ba=$(epifront_dir b-array "$cut.bed")
        turns+=("baseline|$ba|$baseline")
    fi
    take_turns "${turns[@]}"
    te=$(median_of epifront) tp=$(median_of epistasis)
    echo "== $(basename "$array"), first $array_loci loci x $(wc -l <"$cut.fam") samples"
    echo "epifront $te s, plink --epistasis $tp s: $(calc '%.1f' "$tp / $te") (goal >= 20)"
    [ -n "$baseline" ] && echo "baseline $(median_of baseline) s: new/old time $(calc '%.3f' "$te / $(median_of baseline)")"
fi
