#!/bin/bash
# Power benchmark: how often epifront, PLINK 1.9 --epistasis and PLINK 1.9
# --fast-epistasis find one planted interacting pair among null loci, and how
# often they report a pair that is not it. Run it by hand; it is not part of
# CI. It prints a Markdown table (the one in the README) on standard output
# and its progress on standard error.
#
# Data: epifront-generate, 100 loci, exactly balanced classes, one planted
# pair (rs21, rs71) whose minor-allele frequency is set, the other loci at
# frequencies of 0.05 to 0.5; the class of a sample is drawn from a two-locus
# penetrance table of that pair, f(i, j) = baseline * r^M(i, j), i and j the
# minor-allele counts of the first and the second planted locus:
#
#   mult   multiplicative within and between loci   M = i + j
#   thr    threshold: both loci carry a minor allele M = 2 if i >= 1 and j >= 1, else 0
#   xor    XOR-like: exactly one of the two does     M = 2 if (i >= 1) != (j >= 1), else 0
#   axa    additive by additive (log scale)         M = 1 + (i - 1)(j - 1)
#
# plus null data sets, whose class is independent of every locus. Each data
# set is generated from its own seed (a checksum of the setting's name, times
# 1000, plus the replicate number, plus --seed), so every figure can be
# reproduced alone. Scores: epifront with alpha 0.05; PLINK with a pair
# counted as reported when its p-value is below 0.05 / 4950, the Bonferroni
# threshold over all pairs, which is also epifront's.
#
#   bench/power/run-power.sh [--build DIR] [options]
#
#   --build DIR       build directory with epifront and epifront-generate
#                     (default: build)
#   --jobs N          replicates run at once, each on one thread (default: nproc)
#   --replicates N    data sets per setting, at most 1000 (default 100)
#   --quick           a check of the whole chain: 4 replicates per setting
#   --models "..."    penetrance models (default "mult thr xor axa")
#   --mafs "..."      minor-allele frequencies of the planted pair (default "0.2 0.4")
#   --ratios "..."    effect sizes r (default "1.2 1.4 1.8")
#   --baseline B      penetrance of the lowest cell (default 0.05)
#   --sizes "..."     cases (= controls) per data set (default "400 1000")
#   --loci N          loci per data set (default 100)
#   --alpha A         significance level before the correction (default 0.05)
#   --seed S          added to every data set's seed (default 0)
#   --work DIR        scratch directory, kept; a replicate whose result is
#                     already in DIR/results is not run again (default: a new
#                     one under /tmp, removed at the end)
#   --keep            keep the scratch directory and every replicate's data
#                     and reports (about 0.5 MB a replicate)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=build
jobs=$(nproc)
replicates=100
models="mult thr xor axa"
mafs="0.2 0.4"
ratios="1.2 1.4 1.8"
baseline=0.05
sizes="400 1000"
loci=100
alpha=0.05
seed=0
work=""
keep=0
planted=20,70
command_line="bench/power/run-power.sh $*"

usage() { sed -n '/^#   bench/,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2; }
while [ $# -gt 0 ]; do
    case $1 in
        --build) build=$2; shift ;;
        --jobs) jobs=$2; shift ;;
        --replicates) replicates=$2; shift ;;
        --quick) replicates=4 ;;
        --models) models=$2; shift ;;
        --mafs) mafs=$2; shift ;;
        --ratios) ratios=$2; shift ;;
        --baseline) baseline=$2; shift ;;
        --sizes) sizes=$2; shift ;;
        --loci) loci=$2; shift ;;
        --alpha) alpha=$2; shift ;;
        --seed) seed=$2; shift ;;
        --work) work=$2; shift ;;
        --keep) keep=1 ;;
        -h|--help) usage ;;
        *) echo "unknown option: $1" >&2; usage ;;
    esac
    shift
done
[ "$replicates" -ge 1 ] && [ "$replicates" -le 1000 ] || { echo "--replicates must be 1 to 1000" >&2; exit 2; }
[ "$loci" -ge 71 ] || { echo "--loci must be at least 71 (the planted pair is rs21, rs71)" >&2; exit 2; }

case $build in /*) ;; *) build=$root/$build ;; esac
epifront=$build/epifront
generate=$build/epifront-generate
for program in "$epifront" "$generate"; do
    [ -x "$program" ] || { echo "missing $program: build first (cmake --build $build --target epifront epifront-generate)" >&2; exit 1; }
done

sudo_if_needed() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
plink=$(command -v plink1.9 || true)
if [ -z "$plink" ]; then
    echo "installing plink1.9 with apt-get" >&2
    sudo_if_needed apt-get update -q >&2
    DEBIAN_FRONTEND=noninteractive sudo_if_needed apt-get install -y -q plink1.9 >&2
    plink=$(command -v plink1.9 || true)
    [ -n "$plink" ] || { echo "plink1.9 not found after installing it" >&2; exit 1; }
fi

if [ -z "$work" ]; then
    work=$(mktemp -d /tmp/epifront-power.XXXXXX)
    [ $keep -eq 1 ] || trap 'rm -rf "$work"' EXIT
else
    mkdir -p "$work"
    work=$(cd "$work" && pwd)
fi
mkdir -p "$work/results" "$work/scratch"

# --- the settings ------------------------------------------------------------

# exponent MODEL I J: M(i, j) of the model.
exponent() {
    case $1 in
        mult) echo $(($2 + $3)) ;;
        thr) [ "$2" -ge 1 ] && [ "$3" -ge 1 ] && echo 2 || echo 0 ;;
        xor) [ $(($2 >= 1)) -ne $(($3 >= 1)) ] && echo 2 || echo 0 ;;
        axa) echo $((1 + ($2 - 1) * ($3 - 1))) ;;
        *) echo "unknown model: $1" >&2; exit 2 ;;
    esac
}

# penetrance_table MODEL R: the nine penetrances, row by row.
penetrance_table() {
    local i j cells=()
    for i in 0 1 2; do
        for j in 0 1 2; do cells+=("$(exponent "$1" $i $j)"); done
    done
    awk -v b="$baseline" -v r="$2" -v m="${cells[*]}" 'BEGIN {
        n = split(m, e, " ")
        for (k = 1; k <= n; ++k) {
            f = b * r ^ e[k]
            if (f > 1) { print "penetrance above 1" > "/dev/stderr"; exit 1 }
            printf "%s%.6g", (k > 1 ? "," : ""), f
        }
    }'
}

# One line per setting: NAME CASES MODEL MAF R TABLE (null sets: "-" for the last four).
settings=()
for size in $sizes; do
    for model in $models; do
        for maf in $mafs; do
            for r in $ratios; do
                settings+=("$model-maf$maf-r$r-n$size $size $model $maf $r $(penetrance_table "$model" "$r")")
            done
        done
    done
    settings+=("null-n$size $size - - - -")
done

# The replicates still to run, one argument line each for replicate.sh.
todo=$work/todo.txt
: >"$todo"
total=0
for line in "${settings[@]}"; do
    read -r name size model maf r table <<<"$line"
    crc=$(printf '%s' "$name" | cksum | cut -d ' ' -f 1)
    for ((rep = 1; rep <= replicates; ++rep)); do
        total=$((total + 1))
        [ -s "$work/results/$name-$rep.txt" ] && continue
        args="$name $rep $((crc * 1000 + rep + seed)) $size $size $loci $alpha"
        [ "$model" = - ] || args+=" $planted $maf $table"
        echo "$args" >>"$todo"
    done
done

# --- the run -----------------------------------------------------------------

echo "power benchmark: ${#settings[@]} settings x $replicates replicates ($total data sets, $(wc -l <"$todo") to run), $jobs at once" >&2
start=$(date +%s)
(
    trap 'kill "$pause" 2>/dev/null; exit 0' TERM
    while :; do
        sleep 60 &
        pause=$!
        wait "$pause"
        echo "$(ls "$work/results" | grep -c '\.txt$') of $total replicates done, $(($(date +%s) - start)) s" >&2
    done
) &
progress=$!
status=0
export KEEP_REPLICATES=$keep RESULTS=$work/results
# Each result goes to a file of its own, renamed into place when complete,
# so an interrupted run can be taken up again with --work.
xargs -P "$jobs" -L 1 bash -c 'out=$RESULTS/$5-$6.txt; "$0" "$@" >"$out.part" && mv "$out.part" "$out"' \
    "$here/replicate.sh" "$work/scratch" "$generate" "$epifront" "$plink" <"$todo" || status=$?
kill "$progress" 2>/dev/null || true
wait "$progress" 2>/dev/null || true
end=$(date +%s)
if [ $status -ne 0 ]; then
    trap - EXIT
    echo "some replicates failed (xargs exit $status); rerun with --work $work to resume" >&2
    exit 1
fi
# CPU time of every process the script has waited for (its children's line).
times >"$work/times.txt"
cpu=$(sed -n 2p "$work/times.txt" |
    awk '{ split($1, u, /[ms]/); split($2, s, /[ms]/); printf "%.0f", u[1] * 60 + u[2] + s[1] * 60 + s[2] }')

# --- the table ---------------------------------------------------------------

echo "Power benchmark, $(date -u '+%Y-%m-%d %H:%M UTC'), epifront $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo '?'), $("$plink" --version | head -n 1)"
echo "$loci loci, planted pair rs21 x rs71, penetrance baseline $baseline, $replicates replicates per setting, alpha $alpha (Bonferroni over $((loci * (loci - 1) / 2)) pairs)"
echo "machine: $(nproc) processors, $jobs replicates at once; $((end - start)) s wall, $cpu s CPU"
echo "command: $command_line"
echo
echo "Share of replicates: *table* = the planted pair is among the significant pairs (epifront's second table; PLINK: p below the Bonferroni threshold), *front* = it is on epifront's front, *false* = any other pair reported (in brackets: any reported pair holding neither planted locus)."
echo
echo "| model | MAF | r | cases+controls | epifront table | epifront front | epifront false | --epistasis table | --epistasis false | --fast-epistasis table | --fast-epistasis false |"
echo "|---|---|---|---|---|---|---|---|---|---|---|"
for line in "${settings[@]}"; do
    read -r name size model maf r table <<<"$line"
    cat "$work/results/$name"-*.txt | awk -v model="$model" -v maf="$maf" -v r="$r" -v size="$size" '
        function share(k) { return sum[k] == "-" ? "-" : sprintf("%.2f", sum[k] / NR) }
        function falses(k) { return sprintf("%.2f (%.2f)", sum[k] / NR, sum[k + 1] / NR) }
        { for (k = 3; k <= NF; ++k) sum[k] = $k == "-" ? "-" : sum[k] + $k }
        END {
            printf "| %s | %s | %s | %d+%d | %s | %s | %s | %s | %s | %s | %s |\n", model == "-" ? "null" : model,
                maf, r, size, size, share(3), share(4), falses(5), share(7), falses(8), share(10), falses(11)
        }'
done
