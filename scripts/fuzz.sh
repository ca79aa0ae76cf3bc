#!/bin/sh
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehavior-
# Sanitizer) in build-fuzz and runs each of them for a bounded time, all at
# once, starting from the seed corpora under tests/fuzz/corpus/.
#
#   scripts/fuzz.sh [seconds per target, default 60]
#
# New inputs go to build-fuzz/corpus/<target>/, never into the seeds; an input
# that breaks a target is kept as build-fuzz/artifacts/<target>-crash-... and
# the script ends with a failing status.
set -e
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET="${1:-60}"
TARGETS="fuzz_parameters fuzz_csv_loader fuzz_plink_loader fuzz_phenotype_file fuzz_checkpoint"
./scripts/install-clang.sh

BUILD=build-fuzz
cmake -S . -B "$BUILD" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DEPIFRONT_FUZZ=ON -DBUILD_TESTING=OFF -DEPIFRONT_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target $TARGETS

mkdir -p "$BUILD/artifacts" "$BUILD/logs"
for t in $TARGETS; do
    seeds="tests/fuzz/corpus/${t#fuzz_}"
    mkdir -p "$BUILD/corpus/$t"
    "$BUILD/tests/fuzz/$t" "$BUILD/corpus/$t" "$seeds" \
        -max_total_time="$SECONDS_PER_TARGET" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$BUILD/artifacts/$t-" >"$BUILD/logs/$t.log" 2>&1 &
    eval "pid_$t=\$!"
done

failed=0
for t in $TARGETS; do
    eval "pid=\$pid_$t"
    if wait "$pid"; then status=ok; else status=FAILED; failed=1; fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$BUILD/logs/$t.log" | tail -n 1)
    units=$(ls "$BUILD/corpus/$t" | wc -l)
    echo "$t: $status, ${runs:-?} executions in ${SECONDS_PER_TARGET} s, corpus of $units inputs"
    if [ "$status" = FAILED ]; then
        grep -E "ERROR|property failed|runtime error|Test unit written" "$BUILD/logs/$t.log" | head -n 20
        echo "(whole log: $BUILD/logs/$t.log)"
    fi
done
exit "$failed"
