#!/bin/bash
# Benchmarks of epifront against PLINK 1.9 --epistasis and against the
# literal oracle (epifront-reference), measured side by side in one run on the
# same generated data, on the machine at hand. Run it by hand; it is not part
# of CI. Each figure is printed as a ratio next to its goal:
#
#   1. pairs per second, epifront vs PLINK 1.9 --epistasis, 1,000 loci at
#      2,000 and 10,000 samples, on 1 thread and on all cores (goal: ratio
#      >= 40 at 2,000 samples, >= 100 at 10,000), and vs PLINK 1.9
#      --fast-epistasis on the same data (goal: ratio >= 1.0);
#   1b. the same with unequal classes, 1 case to 3 and to 5 controls, 1,000
#      loci x 2,000 samples, vs --epistasis (goal: ratio >= 30), with the
#      share of the fits left out (goal: >= 99%), and on public array data
#      given with --array (goal: ratio >= 30);
#   2. epifront vs epifront-reference, 1 thread, on a smaller data set
#      (goal: ratio >= 20);
#   3. scaling: pairs/s on all cores vs cores x the 1-thread pairs/s
#      (goal: ratio >= 0.85);
#   4. peak memory of 20,000 loci x 2,000 samples (goal: < 200 MB);
#   5. the share of the logistic fits that the scan leaves out, on null data
#      and on data with a planted pair (1,000 loci x 2,000 samples), with the
#      scan's time with and without leaving them out (epifront-scan-counts);
#   6. with --huge only: 200,000 loci x 2,000 samples end to end (goal: under
#      30 minutes on 15 cores, or the same pairs/s per core);
#   7. the HTML report: the same run with and without `report`, all cores,
#      results compared (goal: ratio <= 1.1);
#   8. with --scaling only: all cores on --scaling-loci loci x 2,000 samples
#      against 1 thread (goal: >= 12 on 15 cores) and against as many
#      independent one-thread processes run at once, the machine's own
#      ceiling (goal: >= 0.9); the one-thread rates are taken on the first
#      3,000 loci, since a pair costs the same whatever the locus count.
#
# Every time is the wall time of the whole process, reading the data
# included, taken with date +%s.%N around the run; peak memory is the
# "Maximum resident set size" of /usr/bin/time. Short runs are repeated and
# the best time is kept.
#
#   bench/run-benchmarks.sh [--build DIR] [options]
#
#   --build DIR       build directory with epifront, epifront-generate and
#                     tests/epifront-reference (default: build)
#   --loci N          loci of the PLINK comparison (default 1000)
#   --samples "A B"   sample counts of the PLINK comparison (default "2000 10000")
#   --oracle-loci N   loci of the oracle comparison (default 200; 2,000 samples)
#   --repeat N        runs of each short measurement, best kept (default 3)
#   --long S          a run longer than S seconds is not repeated (default 30)
#   --memory-loci N   loci of the memory figure (default 20000; 2,000 samples)
#   --memory-wait S   seconds to let the memory run score after its first
#                     progress line before it is stopped (default 10)
#   --full-memory     run the memory data set to its end instead of stopping it
#   --huge            also run 200,000 loci x 2,000 samples end to end
#   --huge-loci N     loci of the --huge run (default 200000)
#   --skip-plink      leave out PLINK (figure 1)
#   --skip-share      leave out the share of fits left out (figure 5)
#   --work DIR        scratch directory (default: a new one under /tmp,
#                     removed at the end)
#   --keep            keep the scratch directory
#   --seed S          seed of the generated data sets (default 20240)
#   --ratios "A:B .." case:control ratios of figure 1b (default "1:3 1:5")
#   --array CSV       public array data (after QC) for figure 1b: a CSV as
#                     epifront reads it, its first 1,000 loci are used
#   --scaling         run figure 8
#   --scaling-loci N  loci of figure 8 (default 20000)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=build
loci=1000
sample_sizes="2000 10000"
oracle_loci=200
repeat=3
long_run=30
memory_loci=20000
memory_wait=10
full_memory=0
huge=0
huge_loci=200000
skip_plink=0
skip_share=0
work=""
keep=0
seed=20240
ratios="1:3 1:5"
array=""
scaling=0
scaling_loci=20000

usage() { sed -n '/^#   bench/,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2; }
while [ $# -gt 0 ]; do
    case $1 in
        --build) build=$2; shift ;;
        --loci) loci=$2; shift ;;
        --samples) sample_sizes=$2; shift ;;
        --oracle-loci) oracle_loci=$2; shift ;;
        --repeat) repeat=$2; shift ;;
        --long) long_run=$2; shift ;;
        --memory-loci) memory_loci=$2; shift ;;
        --memory-wait) memory_wait=$2; shift ;;
        --full-memory) full_memory=1 ;;
        --huge) huge=1 ;;
        --huge-loci) huge_loci=$2; shift ;;
        --skip-plink) skip_plink=1 ;;
        --skip-share) skip_share=1 ;;
        --work) work=$2; shift ;;
        --keep) keep=1 ;;
        --seed) seed=$2; shift ;;
        --ratios) ratios=$2; shift ;;
        --array) array=$2; shift ;;
        --scaling) scaling=1 ;;
        --scaling-loci) scaling_loci=$2; shift ;;
        -h|--help) usage ;;
        *) echo "unknown option: $1" >&2; usage ;;
    esac
    shift
done

case $build in /*) ;; *) build=$here/$build ;; esac
epifront=$build/epifront
generate=$build/epifront-generate
oracle=$build/tests/epifront-reference
scan_counts=$build/bench/epifront-scan-counts
for program in "$epifront" "$generate"; do
    [ -x "$program" ] || { echo "missing $program: build first (cmake --build $build)" >&2; exit 1; }
done

sudo_if_needed() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
apt_install() {
    echo "installing $* with apt-get" >&2
    sudo_if_needed apt-get update -q >&2
    DEBIAN_FRONTEND=noninteractive sudo_if_needed apt-get install -y -q "$@" >&2
}
[ -x /usr/bin/time ] || apt_install time
plink=""
if [ $skip_plink -eq 0 ]; then
    plink=$(command -v plink1.9 || true)
    if [ -z "$plink" ]; then
        apt_install plink1.9
        plink=$(command -v plink1.9 || true)
    fi
    [ -n "$plink" ] || { echo "plink1.9 not found after installing it" >&2; exit 1; }
fi

if [ -z "$work" ]; then
    work=$(mktemp -d /tmp/epifront-bench.XXXXXX)
else
    mkdir -p "$work"
    work=$(cd "$work" && pwd)
fi
[ $keep -eq 1 ] || trap 'rm -rf "$work"' EXIT

cores=$(nproc)

# --- helpers ---------------------------------------------------------------

summary=()

# Arithmetic on decimals, printed with the given printf format.
calc() { awk "BEGIN { printf \"$1\", $2 }"; }

pairs_of() { echo $(($1 * ($1 - 1) / 2)); }

# generate LOCI SAMPLES [GENERATOR-OPTIONS...]: the data set's CSV path (made
# once, reused).
generate() {
    local loci_count=$1 samples_count=$2 tag
    shift 2
    tag=$(echo "$*" | tr -c 'a-zA-Z0-9\n' '_')
    local file=$work/data-${loci_count}x${samples_count}${tag:+-$tag}.csv
    [ -s "$file" ] || "$generate" --loci "$loci_count" --samples "$samples_count" --seed "$seed" --missing 0.01 "$@" >"$file"
    echo "$file"
}

# epifront_dir PROGRAM-TAG CSV THREADS: a run directory with parameters.txt.
epifront_dir() {
    local dir=$work/run-$1-$(basename "$2" .csv)-t$3
    mkdir -p "$dir"
    printf 'dim_epi = 2\nalpha = 0.05\ninfile %s\noutfile results.txt\nthreads %s\n' "$2" "$3" >"$dir/parameters.txt"
    echo "$dir"
}

# timed_once DIR COMMAND...: runs COMMAND in DIR with its console output in
# DIR/console.txt; sets $wall (seconds) and $rss_kb.
timed_once() {
    local dir=$1
    shift
    local start end status=0
    start=$(date +%s.%N)
    (cd "$dir" && /usr/bin/time -f '%M' -o "$dir/rss.txt" "$@" >"$dir/console.txt" 2>"$dir/stderr.txt") || status=$?
    end=$(date +%s.%N)
    if [ $status -ne 0 ]; then
        echo "failed (exit $status) in $dir: $*" >&2
        tail -n 5 "$dir/stderr.txt" "$dir/console.txt" >&2
        exit 1
    fi
    wall=$(calc '%.3f' "$end - $start")
    rss_kb=$(tail -n 1 "$dir/rss.txt")
}

# timed DIR COMMAND...: best wall time of up to $repeat runs (one run only
# when it takes longer than $long_run seconds); sets $wall, $rss_kb, $runs.
timed() {
    local best="" best_rss=0 i
    runs=0
    for ((i = 0; i < repeat; ++i)); do
        timed_once "$@"
        runs=$((runs + 1))
        if [ -z "$best" ] || awk "BEGIN { exit !($wall < $best) }"; then best=$wall; fi
        [ "$rss_kb" -gt "$best_rss" ] && best_rss=$rss_kb
        awk "BEGIN { exit !($wall > $long_run) }" && break
    done
    wall=$best
    rss_kb=$best_rss
}

# run_epifront TAG PROGRAM CSV THREADS: sets $rate (pairs/s), $wall, $runs, $dir.
run_epifront() {
    local tag=$1 program=$2 csv=$3 threads=$4 loci_count
    dir=$(epifront_dir "$tag" "$csv" "$threads")
    timed "$dir" "$program"
    loci_count=$(head -n 1 "$csv" | awk -F, '{ print NF - 1 }')
    grep -q "^Number of loci: $loci_count\$" "$dir/console.txt" ||
        { echo "unexpected transcript in $dir/console.txt" >&2; exit 1; }
    [ -f "$dir/results.txt" ] || { echo "no results file in $dir" >&2; exit 1; }
    rate=$(calc '%.0f' "$(pairs_of "$loci_count") / $wall")
}

# plink_fileset CSV: the binary PLINK fileset prefix made from CSV.
plink_fileset() {
    local prefix=${1%.csv}
    if [ ! -s "$prefix.bed" ]; then
        "$here/bench/csv_to_ped.sh" "$1" "$prefix"
        "$plink" --file "$prefix" --make-bed --allow-no-sex --out "$prefix" >/dev/null
        rm -f "$prefix.ped"
    fi
    echo "$prefix"
}

# run_plink PREFIX TEST THREAD-FLAG...: sets $rate, $wall, $runs,
# $plink_threads. TEST is --epistasis or --fast-epistasis; both write only the
# pairs below their default p-value threshold (1e-4) and a per-locus summary,
# so output stays small: the time is the scan.
run_plink() {
    local prefix=$1 test=$2 tests
    shift 2
    dir=$work/plink-$(basename "$prefix")${test}-${1:-default}${2:-}
    mkdir -p "$dir"
    timed "$dir" "$plink" --bfile "$prefix" "$test" --allow-no-sex "$@" --out "$dir/scan"
    tests=$(sed -n 's/^\([0-9]*\) valid tests performed.*/\1/p' "$dir/scan.log")
    plink_threads=$(sed -n 's/^Using \(up to \)\{0,1\}\([0-9]*\) threads\{0,1\}.*/\2/p' "$dir/scan.log" | head -n 1)
    [ -n "$plink_threads" ] || plink_threads=1
    [ "$tests" = "$(pairs_of "$loci")" ] ||
        echo "note: PLINK performed ${tests:-?} valid tests of the $(pairs_of "$loci") pairs; its rate counts all pairs (see its log)"
    rate=$(calc '%.0f' "$(pairs_of "$loci") / $wall")
}

# compare_results DIR DIR: sets $same to "identical" or "DIFFERENT"; a
# difference is also kept as a warning for the summary (a fast program with
# wrong results proves nothing).
compare_results() {
    if cmp -s "$1/results.txt" "$2/results.txt"; then
        same=identical
    else
        same=DIFFERENT
        summary+=("WARNING: results files differ: $1/results.txt $2/results.txt")
    fi
}

# ratio_line TEXT NUMERATOR DENOMINATOR GOAL-TEXT: prints the figure and
# keeps it for the summary.
ratio_line() {
    local line
    line="$1, ratio $(calc '%.2f' "$2 / $3") (goal $4)"
    echo "$line"
    summary+=("$line")
}

# --- header ----------------------------------------------------------------

echo "epifront benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC'), $(git -C "$here" rev-parse --short HEAD 2>/dev/null || echo '?')"
echo "machine: $cores processors ($(grep -m 1 'model name' /proc/cpuinfo | sed 's/.*: //'), $(lscpu 2>/dev/null | sed -n 's/^Thread(s) per core: *//p') thread(s) per core), $(free -m | awk '/^Mem:/ { print $2 }') MB RAM"
echo "load average at start: $(cut -d ' ' -f 1-3 /proc/loadavg)"
echo "build: $build"
[ -n "$plink" ] && echo "plink: $plink ($("$plink" --version | head -n 1))"
echo "times: whole-process wall time (reading the data included), best of up to $repeat runs (runs over ${long_run} s are not repeated)"
echo "data: epifront-generate --seed $seed --missing 0.01; 1 thread = 'threads 1' / --threads 1; all cores = 'threads 0' ($cores) / PLINK's default"
echo

# --- 1 and 3: PLINK comparison and scaling ---------------------------------

pairs=$(pairs_of "$loci")
for samples in $sample_sizes; do
    csv=$(generate "$loci" "$samples")
    echo "== $loci loci x $samples samples ($pairs pairs); load average $(cut -d ' ' -f 1 /proc/loadavg)"

    run_epifront epifront "$epifront" "$csv" 1
    e1=$rate e1_wall=$wall e1_runs=$runs e1_dir=$dir
    run_epifront epifront "$epifront" "$csv" 0
    en=$rate en_wall=$wall en_runs=$runs en_dir=$dir
    compare_results "$e1_dir" "$en_dir"
    echo "epifront: 1 thread ${e1_wall} s (best of $e1_runs), $cores threads ${en_wall} s (best of $en_runs); results of both $same"

    if [ -n "$plink" ]; then
        prefix=$(plink_fileset "$csv")
        goal=">= 40"
        [ "$samples" -ge 10000 ] && goal=">= 100"
        run_plink "$prefix" --epistasis --threads 1
        p1=$rate p1_wall=$wall p1_runs=$runs
        run_plink "$prefix" --epistasis
        pn=$rate pn_wall=$wall pn_runs=$runs pn_threads=$plink_threads
        echo "plink --epistasis: 1 thread ${p1_wall} s (best of $p1_runs), $pn_threads threads ${pn_wall} s (best of $pn_runs)"
        ratio_line "pairs/s vs plink --epistasis, $samples samples, 1 thread: epifront $e1, plink $p1" "$e1" "$p1" "$goal"
        ratio_line "pairs/s vs plink --epistasis, $samples samples, all cores: epifront $en ($cores threads), plink $pn ($pn_threads threads)" "$en" "$pn" "$goal"
        run_plink "$prefix" --fast-epistasis --threads 1
        f1=$rate f1_wall=$wall f1_runs=$runs
        run_plink "$prefix" --fast-epistasis
        fn=$rate fn_wall=$wall fn_runs=$runs fn_threads=$plink_threads
        echo "plink --fast-epistasis: 1 thread ${f1_wall} s (best of $f1_runs), $fn_threads threads ${fn_wall} s (best of $fn_runs)"
        ratio_line "pairs/s vs plink --fast-epistasis (which fits no model), $samples samples, 1 thread: epifront $e1, plink $f1" "$e1" "$f1" ">= 1.0"
        ratio_line "pairs/s vs plink --fast-epistasis, $samples samples, all cores: epifront $en, plink $fn ($fn_threads threads)" "$en" "$fn" ">= 1.0"
    fi
    ideal=$(calc '%.0f' "$cores * $e1")
    ratio_line "scaling, $loci loci x $samples samples: epifront $en pairs/s on $cores threads vs $cores x $e1 = $ideal" "$en" "$ideal" ">= 0.85"
    echo
done

# --- 1b: unequal classes and array data -----------------------------------

# versus_epistasis TEXT CSV: epifront and PLINK --epistasis on 1 thread and
# all cores, and the share of fits left out (epifront-scan-counts, all cores).
versus_epistasis() {
    local what=$1 csv=$2 loci_count
    loci_count=$(head -n 1 "$csv" | awk -F, '{ print NF - 1 }')
    echo "== $what: $loci_count loci, $(($(wc -l <"$csv") - 1)) samples; load average $(cut -d ' ' -f 1 /proc/loadavg)"
    run_epifront epifront "$epifront" "$csv" 1
    e1=$rate e1_wall=$wall e1_dir=$dir
    run_epifront epifront "$epifront" "$csv" 0
    en=$rate en_wall=$wall en_dir=$dir
    compare_results "$e1_dir" "$en_dir"
    echo "epifront: 1 thread ${e1_wall} s, $cores threads ${en_wall} s; results of both $same"
    if [ -n "$plink" ]; then
        prefix=$(plink_fileset "$csv")
        loci=$loci_count run_plink "$prefix" --epistasis --threads 1
        p1=$rate p1_wall=$wall
        loci=$loci_count run_plink "$prefix" --epistasis
        pn=$rate pn_wall=$wall pn_threads=$plink_threads
        echo "plink --epistasis: 1 thread ${p1_wall} s, $pn_threads threads ${pn_wall} s"
        ratio_line "pairs/s vs plink --epistasis, $what, 1 thread: epifront $e1, plink $p1" "$e1" "$p1" ">= 30"
        ratio_line "pairs/s vs plink --epistasis, $what, all cores: epifront $en, plink $pn ($pn_threads threads)" "$en" "$pn" ">= 30"
    fi
    if [ $skip_share -eq 0 ] && [ -x "$scan_counts" ]; then
        "$scan_counts" "$csv" 0 | tee "$work/share.txt"
        skipped=$(sed -n 's/^pruned: .* skipped (\([0-9.]*\)%).*/\1/p' "$work/share.txt")
        ratio_line "fits left out, $what: ${skipped}%" "$skipped" 100 ">= 0.99"
    fi
    echo
}

for ratio in $ratios; do
    n_cases=$((2000 * ${ratio%:*} / (${ratio%:*} + ${ratio#*:})))
    csv=$(generate 1000 2000 --cases "$n_cases" --controls $((2000 - n_cases)))
    versus_epistasis "null data, cases:controls $ratio ($n_cases cases)" "$csv"
done
if [ -n "$array" ]; then
    csv=$work/array-1000.csv
    cut -d, -f "1-1000,$(($(head -n 1 "$array" | awk -F, '{ print NF }')))" "$array" >"$csv"
    versus_epistasis "array data $(basename "$array"), first 1000 loci" "$csv"
fi

# --- 2: the oracle ---------------------------------------------------------

if [ -x "$oracle" ]; then
    csv=$(generate "$oracle_loci" 2000)
    echo "== $oracle_loci loci x 2000 samples ($(pairs_of "$oracle_loci") pairs), 1 thread"
    run_epifront epifront "$epifront" "$csv" 1
    e1=$rate e1_wall=$wall e1_runs=$runs e1_dir=$dir
    run_epifront reference "$oracle" "$csv" 1
    r1=$rate r1_wall=$wall r1_runs=$runs r1_dir=$dir
    transcripts=$(cmp -s <(grep -v '^The total time: ' "$e1_dir/console.txt") \
        <(grep -v '^The total time: ' "$r1_dir/console.txt") && echo identical || echo DIFFERENT)
    compare_results "$e1_dir" "$r1_dir"
    [ "$transcripts" = identical ] || summary+=("WARNING: transcripts differ: $e1_dir/console.txt $r1_dir/console.txt")
    echo "epifront ${e1_wall} s (best of $e1_runs), epifront-reference ${r1_wall} s (best of $r1_runs); results $same, transcripts (time aside) $transcripts"
    ratio_line "AIC+K2 pairs/s, $oracle_loci loci x 2000 samples, 1 thread: epifront $e1, epifront-reference $r1" "$e1" "$r1" ">= 20"
else
    echo "oracle comparison skipped: $oracle not built"
    summary+=("oracle comparison skipped: $oracle not built")
fi
echo

# --- 7: the report ---------------------------------------------------------

csv=$(generate "$loci" 2000)
echo "== the report: $loci loci x 2000 samples ($(pairs_of "$loci") pairs), $cores threads"
run_epifront plain "$epifront" "$csv" 0
plain_wall=$wall plain_runs=$runs plain_dir=$dir
dir=$(epifront_dir reported "$csv" 0)
echo "report report.html" >>"$dir/parameters.txt"
timed "$dir" "$epifront"
[ -s "$dir/report.html" ] || { echo "no report in $dir" >&2; exit 1; }
compare_results "$plain_dir" "$dir"
echo "without a report ${plain_wall} s (best of $plain_runs), with one ${wall} s (best of $runs), $(wc -c <"$dir/report.html") bytes; results $same"
ratio_line "wall time with the report vs without, $loci loci x 2000 samples, all cores" "$wall" "$plain_wall" "<= 1.1"
echo

# --- 4: peak memory --------------------------------------------------------

# memory_run LOCI: peak RSS of epifront on LOCI x 2000 samples, all cores.
# Unless --full-memory, the run is stopped $memory_wait seconds after its
# first progress line: by then the data are loaded, the scoring layout is
# built and every thread is scoring, which is where the peak is reached (what
# grows later is only the front). Sets $rss_kb and $memory_how.
memory_run() {
    local csv dir time_pid child="" start end waited=0 status=0
    csv=$(generate "$1" 2000)
    dir=$(epifront_dir memory "$csv" 0)
    if [ $full_memory -eq 1 ]; then
        timed_once "$dir" "$epifront"
        memory_how="full run, $(pairs_of "$1") pairs in $wall s"
        return
    fi
    start=$(date +%s.%N)
    (cd "$dir" && exec /usr/bin/time -f '%M' -o "$dir/rss.txt" "$epifront" >"$dir/console.txt" 2>"$dir/stderr.txt") &
    time_pid=$!
    while ! grep -q -m 1 'th/ ' "$dir/console.txt" 2>/dev/null; do
        kill -0 "$time_pid" 2>/dev/null || break
        sleep 0.2
    done
    end=$(date +%s.%N)
    while [ $waited -lt "$memory_wait" ] && kill -0 "$time_pid" 2>/dev/null; do
        sleep 1
        waited=$((waited + 1))
    done
    if kill -0 "$time_pid" 2>/dev/null; then
        child=$(pgrep -P "$time_pid" || true)
        [ -n "$child" ] && kill "$child"
    fi
    wait "$time_pid" || status=$?
    rss_kb=$(tail -n 1 "$dir/rss.txt")
    local scored
    scored=$(grep 'th/ ' "$dir/console.txt" | tail -n 1 | sed 's/th\/.*//')
    if [ -n "$child" ]; then
        memory_how="stopped ${memory_wait} s after the first progress line (loading and set-up took $(calc '%.1f' "$end - $start") s; ${scored:-0} of $(pairs_of "$1") pairs scored)"
    else
        memory_how="the run ended by itself (exit $status) before it was stopped"
    fi
}

echo "== peak memory, $memory_loci loci x 2000 samples, $cores threads"
memory_run "$memory_loci"
ratio_line "peak memory, $memory_loci loci x 2000 samples, $cores threads: $(calc '%.1f' "$rss_kb * 1024 / 1e6") MB of 200 MB" \
    "$rss_kb * 1024" 200e6 "< 1"
summary[-1]+="; $memory_how"
echo "measured: $memory_how"
echo

# --- 5: the share of fits left out -----------------------------------------

if [ $skip_share -eq 0 ] && [ -x "$scan_counts" ]; then
    for kind in null planted; do
        if [ $kind = null ]; then csv=$(generate 1000 2000); else csv=$(generate 1000 2000 --planted 10,500); fi
        echo "== fits left out, $kind data, 1000 loci x 2000 samples, $cores threads"
        "$scan_counts" "$csv" 0 | tee "$work/share-$kind.txt"
        line=$(sed -n 's/^pruned: \(.*\)$/\1/p' "$work/share-$kind.txt")
        full=$(sed -n 's/^every fit: .*, \([0-9.]* s\) on .*/\1/p' "$work/share-$kind.txt")
        fronts=$(sed -n 's/^fronts //p' "$work/share-$kind.txt")
        summary+=("fits left out, $kind data: $line (every fit: $full; fronts $fronts)")
        [ "$fronts" = identical ] || summary+=("WARNING: fronts with and without pruning differ on $kind data")
        echo
    done
fi

# --- 6: the huge run -------------------------------------------------------

if [ $huge -eq 1 ]; then
    echo "== huge run, $huge_loci loci x 2000 samples ($(pairs_of $huge_loci) pairs), $cores threads, end to end"
    csv=$(generate $huge_loci 2000)
    dir=$(epifront_dir huge "$csv" 0)
    start=$(date +%s.%N)
    # The console (a progress line per 50 pairs) goes to /dev/null.
    (cd "$dir" && /usr/bin/time -f '%M' -o "$dir/rss.txt" "$epifront" >/dev/null 2>"$dir/stderr.txt")
    end=$(date +%s.%N)
    wall=$(calc '%.1f' "$end - $start")
    rss_kb=$(tail -n 1 "$dir/rss.txt")
    [ -s "$dir/results.txt" ] || { echo "no results file in $dir" >&2; exit 1; }
    huge_line="huge run, $huge_loci loci x 2000 samples: $wall s wall on $cores threads ($(calc '%.0f' "$(pairs_of $huge_loci) / $wall") pairs/s), peak memory $(calc '%.1f' "$rss_kb * 1024 / 1e6") MB"
    echo "$huge_line"
    summary+=("$huge_line")
    # The goal: 200,000 loci (2e10 pairs) in 30 minutes on 15 cores, that is
    # the same pairs/s per core on any machine.
    goal_rate=$(calc '%.0f' "$(pairs_of 200000) / 1800 / 15")
    ratio_line "huge run pairs/s per core: $(calc '%.0f' "$(pairs_of $huge_loci) / $wall / $cores") vs the goal's $goal_rate" \
        "$(pairs_of $huge_loci) / $wall / $cores" "$goal_rate" ">= 1"
    echo
fi

# --- 8: threads against processes -----------------------------------------

if [ $scaling -eq 1 ]; then
    big=$(generate "$scaling_loci" 2000)
    small=$(generate 3000 2000)
    echo "== scaling: $scaling_loci loci x 2000 samples on $cores threads; load average $(cut -d ' ' -f 1 /proc/loadavg)"
    dir=$(epifront_dir scaling "$big" 0)
    timed_once "$dir" "$epifront"
    big_rate=$(calc '%.0f' "$(pairs_of "$scaling_loci") / $wall")
    echo "epifront, $cores threads: $wall s, $big_rate pairs/s"
    run_epifront single "$epifront" "$small" 1
    single_rate=$rate
    echo "epifront, 1 thread, 3000 loci: $wall s, $single_rate pairs/s"
    # As many one-thread processes at once as there are cores.
    start=$(date +%s.%N)
    for ((i = 0; i < cores; ++i)); do
        d=$work/independent-$i
        mkdir -p "$d"
        printf 'dim_epi = 2\nalpha = 0.05\ninfile %s\noutfile results.txt\nthreads 1\n' "$small" >"$d/parameters.txt"
        (cd "$d" && "$epifront" >/dev/null 2>&1) &
    done
    wait
    end=$(date +%s.%N)
    independent_rate=$(calc '%.0f' "$cores * $(pairs_of 3000) / ($end - $start)")
    echo "$cores independent one-thread processes, 3000 loci each: $(calc '%.1f' "$end - $start") s, $independent_rate pairs/s together"
    ratio_line "scaling, $scaling_loci loci: $cores threads $big_rate pairs/s vs 1 thread $single_rate" "$big_rate" "$single_rate" ">= 12"
    ratio_line "scaling, $scaling_loci loci: $cores threads vs $cores independent processes $independent_rate pairs/s" "$big_rate" "$independent_rate" ">= 0.9"
    echo
fi

echo "== summary"
printf '%s\n' "${summary[@]}"
echo "load average at end: $(cut -d ' ' -f 1-3 /proc/loadavg)"
if [ $keep -eq 1 ]; then echo "scratch directory kept: $work"; fi
