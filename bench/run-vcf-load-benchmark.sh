#!/bin/bash
# Load time and peak memory of the VCF reader against PLINK 1.9 converting
# the same file, side by side in one run on the machine at hand (not part of
# CI). The data set is a generated .vcf.gz (BGZF) of 50,000 sites x 10,000
# samples, about 1 % missing calls; figures:
#
#   1. epifront's VCF reader (epifront-vcf-load-bench load) on all cores and
#      on one thread, against plink1.9 --vcf ... --make-bed (goal: no slower);
#   2. its peak memory, against epifront's reader of the .bed that PLINK
#      wrote (goal: the .bed's figure plus htslib's buffers);
#   3. the checksums of the two loaded data sets, which must be equal.
#
# Times are wall times of whole processes (date +%s.%N), the best of
# --repeat runs; memory is the "Maximum resident set size" of /usr/bin/time.
#
#   bench/run-vcf-load-benchmark.sh [--build DIR] [--sites N] [--samples N]
#                                   [--repeat N] [--work DIR] [--keep]
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=build
sites=50000
samples=10000
repeat=3
work=""
keep=0
while [ $# -gt 0 ]; do
    case $1 in
        --build) build=$2; shift ;;
        --sites) sites=$2; shift ;;
        --samples) samples=$2; shift ;;
        --repeat) repeat=$2; shift ;;
        --work) work=$2; shift ;;
        --keep) keep=1 ;;
        *) sed -n '/^#   bench/,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2 ;;
    esac
    shift
done
case $build in /*) ;; *) build=$here/$build ;; esac
vcf_bench=$build/bench/epifront-vcf-load-bench
bed_bench=$build/bench/epifront-plink-load-bench
for program in "$vcf_bench" "$bed_bench"; do
    [ -x "$program" ] || { echo "missing $program: build first (cmake --build $build)" >&2; exit 1; }
done
sudo_if_needed() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
for need in plink1.9:plink1.9 /usr/bin/time:time; do
    command -v "${need%%:*}" >/dev/null ||
        { sudo_if_needed apt-get update -q >&2; DEBIAN_FRONTEND=noninteractive sudo_if_needed apt-get install -y -q "${need##*:}" >&2; }
done

if [ -z "$work" ]; then work=$(mktemp -d /tmp/epifront-vcf-bench.XXXXXX); else mkdir -p "$work"; fi
[ $keep -eq 1 ] || trap 'rm -rf "$work"' EXIT
cores=$(nproc)
cd "$work"

# best_of NAME COMMAND...: sets $wall (best seconds) and $rss_kb (largest).
best_of() {
    local name=$1 best="" rss=0 i start end
    shift
    for ((i = 0; i < repeat; ++i)); do
        start=$(date +%s.%N)
        /usr/bin/time -f '%M' -o "$name.rss" "$@" >"$name.out" 2>"$name.err" ||
            { echo "failed: $*" >&2; tail -n 5 "$name.err" "$name.out" >&2; exit 1; }
        end=$(date +%s.%N)
        local t
        t=$(awk "BEGIN { printf \"%.3f\", $end - $start }")
        if [ -z "$best" ] || awk "BEGIN { exit !($t < $best) }"; then best=$t; fi
        local r
        r=$(tail -n 1 "$name.rss")
        [ "$r" -gt "$rss" ] && rss=$r
    done
    wall=$best
    rss_kb=$rss
}

echo "writing $sites sites x $samples samples as data.vcf.gz ..." >&2
[ -s data.vcf.gz ] || "$vcf_bench" write data "$sites" "$samples"
echo "data.vcf.gz: $(du -m data.vcf.gz | cut -f1) MB; $cores cores" >&2

best_of vcf-all "$vcf_bench" load data.vcf.gz data.pheno "$cores"
vcf_all=$wall vcf_all_rss=$rss_kb
best_of vcf-one "$vcf_bench" load data.vcf.gz data.pheno 1
vcf_one=$wall
# --keep-allele-order keeps ALT as A1, so the .bed's codes are ALT counts
# as well; --double-id takes the VCF sample name as FID and IID.
best_of plink plink1.9 --vcf data.vcf.gz --double-id --keep-allele-order --make-bed --out plink --threads "$cores"
plink_wall=$wall
# A VCF has no phenotypes: the .fam gets those of the phenotype file.
awk 'NR == FNR { p[$2] = $3; next } { $6 = p[$2]; print }' data.pheno plink.fam > plink.fam.new
mv plink.fam.new plink.fam
best_of bed "$bed_bench" load plink.bed
bed_rss=$rss_kb

vcf_sum=$(sed -n 's/.*checksum //p' vcf-all.out)
bed_sum=$(sed -n 's/.*checksum //p' bed.out)
[ "$vcf_sum" = "$bed_sum" ] || { echo "checksums differ: VCF $vcf_sum, .bed $bed_sum" >&2; exit 1; }

ratio() { awk "BEGIN { printf \"%.2f\", $1 / $2 }"; }
echo "load of $sites x $samples .vcf.gz ($cores cores):"
echo "  epifront, all cores   $vcf_all s   ($(ratio "$plink_wall" "$vcf_all") x faster than PLINK; goal >= 1)"
echo "  epifront, one thread  $vcf_one s   ($(ratio "$plink_wall" "$vcf_one") x)"
echo "  plink1.9 --vcf        $plink_wall s"
echo "peak memory: VCF load $((vcf_all_rss / 1024)) MB, .bed load of the same data $((bed_rss / 1024)) MB"
echo "checksums equal: $vcf_sum"
