#!/bin/bash
# The scan on many loci and samples, whole process, measured side by side in
# one run on the machine at hand, each figure next to its goal:
#
#   1. 40,000 loci x 10,000 samples (1% missing calls) on every core:
#      pairs/s (goal >= 34.7M, which puts 1M loci x 10k samples under 4 h)
#      and peak memory (goal < 1 GB);
#   2. threads against processes: one process on every core against as many
#      one-thread processes at once, each on its own data set of 10,000 loci
#      x 10,000 samples, each pinned to its core (taskset); the threads'
#      data set has as many pairs per core (10,000 x sqrt(cores) loci)
#      (goal: the threads' pairs/s >= 0.9 of the processes' together, each
#      process counted at the median process's time), and the CPU time a
#      pair of each;
#   3. a set of 1,000 loci (every 40th) against all 40,000 (set_a, set_b
#      all) on every core, its pairs/s against figure 1's (goal >= 0.9),
#      and again without what a set of 8 loci takes (reading all 40,000
#      loci, the start), which a run of a second bears in full;
#   4. 100,000 loci x 2,000 samples on every core (goal: under 100 s).
#
# With --baseline BIN, figures 1, 3 and 4 are also taken with that epifront
# (a build of an earlier commit, say) right after the same run of this one,
# and its results files are compared with this one's. The data sets are
# PLINK filesets written by epifront-plink-load-bench (random loci, about 1%
# missing calls), so that reading them costs little of the time. Every time
# is the wall time of the whole process (date +%s.%N around the run); peak
# memory is the "Maximum resident set size" of /usr/bin/time. Each figure is
# the median of --repeat runs, and the load average is printed with it: on a
# machine that other work shares, the figures say what that work left.
#
#   bench/run-scan-scaling.sh [--build DIR] [options]
#
#   --build DIR     build directory with epifront and
#                   bench/epifront-plink-load-bench (default: build)
#   --baseline BIN  another epifront to measure beside it
#   --cores N       cores to use, 0 .. N-1 (default: all of them)
#   --repeat N      runs of each figure, the median kept (default 3)
#   --skip-huge     leave out figure 4
#   --work DIR      scratch directory (default: a new one under /tmp,
#                   removed at the end)
#   --keep          keep the scratch directory
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=build
baseline=""
cores=$(nproc)
repeat=3
skip_huge=0
work=""
keep=0

usage() { sed -n '/^#   bench/,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2; }
while [ $# -gt 0 ]; do
    case $1 in
        --build) build=$2; shift ;;
        --baseline) baseline=$2; shift ;;
        --cores) cores=$2; shift ;;
        --repeat) repeat=$2; shift ;;
        --skip-huge) skip_huge=1 ;;
        --work) work=$2; shift ;;
        --keep) keep=1 ;;
        -h|--help) usage ;;
        *) echo "unknown option: $1" >&2; usage ;;
    esac
    shift
done

case $build in /*) ;; *) build=$here/$build ;; esac
epifront=$build/epifront
writer=$build/bench/epifront-plink-load-bench
for program in "$epifront" "$writer" /usr/bin/time; do
    [ -x "$program" ] || { echo "missing $program (build first; /usr/bin/time is Debian's package time)" >&2; exit 1; }
done
if [ -n "$baseline" ]; then
    case $baseline in /*) ;; *) baseline=$(pwd)/$baseline ;; esac
    [ -x "$baseline" ] || { echo "missing $baseline" >&2; exit 1; }
fi
if [ -z "$work" ]; then
    work=$(mktemp -d /tmp/epifront-scan-scaling.XXXXXX)
    [ $keep -eq 1 ] || trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"
last_core=$((cores - 1))

calc() { awk "BEGIN { printf \"$1\", $2 }"; }
load() { cut -d ' ' -f 1-3 /proc/loadavg; }
pairs_of() { calc '%.0f' "$1 * ($1 - 1) / 2"; }
median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio_line() {  # text value reference goal
    printf '%-100s ratio %s (goal %s)\n' "$1" "$(calc '%.3f' "$2 / $3")" "$4"
}
fileset() {  # loci samples seed: writes it once, prints the .bed's path
    local prefix=$work/data-$1x$2-$3
    [ -f "$prefix.bed" ] || "$writer" write "$prefix" "$1" "$2" "$3" > /dev/null
    echo "$prefix.bed"
}

# One whole run in its own folder; prints "seconds peak_kb cpu_seconds".
run_once() {  # binary folder cpu-list args...
    local binary=$1 dir=$2 cpus=$3
    shift 3
    rm -rf "$dir"
    mkdir -p "$dir"
    local start end
    start=$(date +%s.%N)
    (cd "$dir" && /usr/bin/time -f '%M %U %S' -o time.txt taskset -c "$cpus" "$binary" --alpha 0.05 --progress 0 \
        --outfile results.txt "$@" > console.txt 2> notes.txt)
    end=$(date +%s.%N)
    local peak user system
    read -r peak user system < <(tail -n 1 "$dir/time.txt")
    echo "$(calc '%.3f' "$end - $start") $peak $(calc '%.2f' "$user + $system")"
}

# The median of --repeat runs: "seconds peak_kb", the results kept in `dir`.
run_median() {  # binary folder cpu-list args...
    local times="" peaks="" seconds peak cpu
    for _ in $(seq "$repeat"); do
        read -r seconds peak cpu < <(run_once "$@")
        times="$times $seconds"
        peaks="$peaks $peak"
    done
    echo "$(echo "$times" | median) $(echo "$peaks" | median)"
}

same_results() {  # folder folder
    if cmp -s "$1/results.txt" "$2/results.txt"; then echo "results identical"; else echo "RESULTS DIFFER"; fi
}

echo "== epifront scan scaling on $cores cores ($(nproc) here); load average $(load)"

# --- 1: 40,000 x 10,000 on every core ---------------------------------------
big=$(fileset 40000 10000 7)
big_pairs=$(pairs_of 40000)
measured=$(run_median "$epifront" "$work/full" "0-$last_core" --infile "$big" --threads "$cores")
full_seconds=${measured% *}
full_rate=$(calc '%.0f' "$big_pairs / $full_seconds")
echo "-- 1. 40000 loci x 10000 samples, $cores threads: $full_seconds s, $(calc '%.2f' "$full_rate / 1e6")M pairs/s," \
    "peak $(calc '%.0f' "${measured#* } / 1024") MB; load average $(load)"
ratio_line "   pairs/s against 34.7M" "$full_rate" 34700000 ">= 1"
ratio_line "   peak memory against 1 GB" "${measured#* }" 1048576 "< 1"
if [ -n "$baseline" ]; then
    measured=$(run_median "$baseline" "$work/full-baseline" "0-$last_core" --infile "$big" --threads "$cores")
    echo "   baseline: ${measured% *} s, $(calc '%.2f' "$big_pairs / ${measured% *} / 1e6")M pairs/s," \
        "peak $(calc '%.0f' "${measured#* } / 1024") MB; $(same_results "$work/full" "$work/full-baseline")"
fi

# --- 2: threads against processes -----------------------------------------
part_loci=10000
part_pairs=$(pairs_of $part_loci)
thread_loci=$(calc '%.0f' "$part_loci * sqrt($cores)")
thread_pairs=$(pairs_of "$thread_loci")
for core in $(seq 0 "$last_core"); do fileset $part_loci 10000 $((100 + core)) > /dev/null; done
threads_data=$(fileset "$thread_loci" 10000 99)
thread_times="" process_rates="" thread_cpus="" process_cpus="" slowest=""
for _ in $(seq "$repeat"); do
    read -r seconds _ cpu < <(run_once "$epifront" "$work/threads" "0-$last_core" --infile "$threads_data" \
        --threads "$cores")
    thread_times="$thread_times $seconds"
    thread_cpus="$thread_cpus $(calc '%.1f' "1e9 * $cpu / $thread_pairs")"
    pids=""
    for core in $(seq 0 "$last_core"); do
        run_once "$epifront" "$work/process-$core" "$core" --infile "$(fileset $part_loci 10000 $((100 + core)))" \
            --threads 1 > "$work/process-$core.time" &
        pids="$pids $!"
    done
    # shellcheck disable=SC2086
    wait $pids
    # The median process's time: on a shared machine the slowest one says
    # more of what else ran on its core than of the processes.
    middle=$(cat "$work"/process-*.time | cut -d ' ' -f 1 | median)
    slowest="$slowest $(cat "$work"/process-*.time | cut -d ' ' -f 1 | sort -g | tail -n 1)"
    process_rates="$process_rates $(calc '%.0f' "$cores * $part_pairs / $middle")"
    cpu=$(cat "$work"/process-*.time | awk '{ sum += $3 } END { print sum }')
    process_cpus="$process_cpus $(calc '%.1f' "1e9 * $cpu / ($cores * $part_pairs)")"
done
thread_seconds=$(echo "$thread_times" | median)
thread_rate=$(calc '%.0f' "$thread_pairs / $thread_seconds")
process_rate=$(echo "$process_rates" | median)
echo "-- 2. $cores threads on $thread_loci loci: $thread_seconds s, $(calc '%.2f' "$thread_rate / 1e6")M pairs/s," \
    "$(echo "$thread_cpus" | median) ns of CPU a pair; $cores one-thread processes on $part_loci loci each:" \
    "$(calc '%.2f' "$process_rate / 1e6")M pairs/s together (the median one's time; the slowest took" \
    "$(echo "$slowest" | median) s)," \
    "$(echo "$process_cpus" | median) ns of CPU a pair; load average $(load)"
ratio_line "   threads against processes, pairs/s" "$thread_rate" "$process_rate" ">= 0.9"
ratio_line "   threads against processes, CPU time a pair (processes / threads)" "$(echo "$process_cpus" | median)" \
    "$(echo "$thread_cpus" | median)" ">= 0.9"

# --- 3: a set against every locus ------------------------------------------
for k in $(seq 0 999); do echo "rs$((40 * k + 1))"; done > "$work/set.txt"
set_pairs=$((1000 * 40000 - 1000 * 1001 / 2))
measured=$(run_median "$epifront" "$work/set" "0-$last_core" --infile "$big" --threads "$cores" \
    --set_a "$work/set.txt" --set_b all)
set_rate=$(calc '%.0f' "$set_pairs / ${measured% *}")
echo "-- 3. set_a 1000 loci x all 40000, $cores threads: ${measured% *} s, $(calc '%.2f' "$set_rate / 1e6")M pairs/s;" \
    "load average $(load)"
ratio_line "   pairs/s against the full scan's (figure 1)" "$set_rate" "$full_rate" ">= 0.9"
# What a run costs besides its pairs (reading all 40,000 loci, the start):
# a set of 8 loci, whose 320,000 pairs take a few milliseconds.
for k in $(seq 0 7); do echo "rs$((5000 * k + 1))"; done > "$work/few.txt"
measured_few=$(run_median "$epifront" "$work/few" "0-$last_core" --infile "$big" --threads "$cores" \
    --set_a "$work/few.txt" --set_b all)
scan_seconds=$(calc '%.3f' "${measured% *} - ${measured_few% *}")
echo "   of that, ${measured_few% *} s is what a set of 8 loci takes (reading the data, the start);" \
    "the rest, $scan_seconds s, is $(calc '%.2f' "$set_pairs / $scan_seconds / 1e6")M pairs/s"
ratio_line "   the set's pairs/s besides that against the full scan's" "$(calc '%.0f' "$set_pairs / $scan_seconds")" \
    "$full_rate" ">= 0.9, the scan alone"
if [ -n "$baseline" ]; then
    measured=$(run_median "$baseline" "$work/set-baseline" "0-$last_core" --infile "$big" --threads "$cores" \
        --set_a "$work/set.txt" --set_b all)
    echo "   baseline: ${measured% *} s, $(calc '%.2f' "$set_pairs / ${measured% *} / 1e6")M pairs/s;" \
        "$(same_results "$work/set" "$work/set-baseline")"
fi

# --- 4: 100,000 x 2,000 ------------------------------------------------------
if [ $skip_huge -eq 0 ]; then
    huge=$(fileset 100000 2000 9)
    read -r seconds _ _ < <(run_once "$epifront" "$work/huge" "0-$last_core" --infile "$huge" --threads "$cores")
    echo "-- 4. 100000 loci x 2000 samples, $cores threads: $seconds s," \
        "$(calc '%.2f' "$(pairs_of 100000) / $seconds / 1e6")M pairs/s; load average $(load)"
    ratio_line "   time against 100 s" "$seconds" 100 "< 1"
    if [ -n "$baseline" ]; then
        read -r seconds _ _ < <(run_once "$baseline" "$work/huge-baseline" "0-$last_core" --infile "$huge" \
            --threads "$cores")
        echo "   baseline: $seconds s; $(same_results "$work/huge" "$work/huge-baseline")"
    fi
fi
