#!/bin/sh
# The report on a 400,000-pair front: render time and page size (the
# benchmark), then the wall time of headless Chromium loading and drawing
# that page into a screenshot, beside the same for an empty page. Needs
# chromium (scripts/install-report-deps.sh). Run from a configured build
# folder: bench/run-report-benchmark.sh build
set -e
build=${1:-build}
cmake --build "$build" --target epifront-report-bench -j 6 > /dev/null
"$build/bench/epifront-report-bench"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$build/bench/epifront-report-bench" --page "$dir/page.html" 400000
printf '<!DOCTYPE html><html><head><meta charset="utf-8"></head><body></body></html>\n' > "$dir/blank.html"
sandbox=""
[ "$(id -u)" -eq 0 ] && sandbox="--no-sandbox"
for page in blank page; do
  for run in 1 2 3; do
    start=$(date +%s.%N)
    chromium --headless --disable-gpu $sandbox --no-first-run --disable-background-networking \
      --disable-component-update --disable-sync --disable-dev-shm-usage --hide-scrollbars \
      --user-data-dir="$dir/profile-$page-$run" --window-size=1200,1400 \
      --screenshot="$dir/$page.png" "file://$dir/$page.html" 2> /dev/null
    end=$(date +%s.%N)
    echo "$page.html ($(wc -c < "$dir/$page.html") bytes): drawn in $(awk "BEGIN { print $end - $start }") s"
  done
done
