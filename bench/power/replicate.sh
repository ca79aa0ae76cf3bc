#!/bin/bash
# One replicate of the power benchmark (bench/power/run-power.sh starts it,
# many at once): generates one data set, scans it with epifront, PLINK 1.9
# --epistasis and PLINK 1.9 --fast-epistasis on one thread each, and prints
# one line:
#
#   SETTING REPLICATE E_TABLE E_FRONT E_FALSE E_FALSE_NULL P_FOUND P_FALSE P_FALSE_NULL F_FOUND F_FALSE F_FALSE_NULL
#
# E_ is epifront, P_ --epistasis, F_ --fast-epistasis; each field is 0 or 1:
#   E_TABLE  the planted pair is in epifront's second table (the significant pairs)
#   E_FRONT  the planted pair is on epifront's front (its first table)
#   *_FOUND  PLINK reports the planted pair below the Bonferroni threshold
#   *_FALSE  any other pair is reported (in the second table, or below the threshold)
#   *_FALSE_NULL  any reported pair holds neither planted locus
# A data set without a planted pair (a null set) has "-" in the planted fields.
#
#   replicate.sh WORK GENERATOR EPIFRONT PLINK SETTING REPLICATE SEED CASES CONTROLS LOCI ALPHA [PLANTED MAF TABLE]
#
# PLANTED is "A,B" (0-based loci, as the generator takes them), MAF their
# minor-allele frequency, TABLE the nine penetrances. The scratch directory
# WORK/SETTING-REPLICATE is removed at the end unless KEEP_REPLICATES=1.
set -euo pipefail

[ $# -eq 11 ] || [ $# -eq 14 ] || { echo "usage: see the head of $0" >&2; exit 2; }
work=$1 generate=$2 epifront=$3 plink=$4 setting=$5 replicate=$6 seed=$7 cases=$8 controls=$9
loci=${10} alpha=${11}
planted=${12:-} maf=${13:-} table=${14:-}
here=$(cd "$(dirname "$0")/.." && pwd)

dir=$work/$setting-$replicate
rm -rf "$dir"
mkdir -p "$dir"
cd "$dir"

fail() {
    echo "replicate $setting $replicate (seed $seed) failed: $1; see $dir" >&2
    exit 1
}

model_flags=()
first="" second=""
if [ -n "$planted" ]; then
    model_flags=(--planted "$planted" --planted-maf "$maf" --penetrance "$table")
    first=rs$((${planted%,*} + 1))
    second=rs$((${planted#*,} + 1))
fi
"$generate" --loci "$loci" --seed "$seed" --cases "$cases" --controls "$controls" "${model_flags[@]}" \
    >data.csv 2>generate.err || fail "epifront-generate"

printf 'dim_epi = 2\nalpha = %s\ninfile data.csv\noutfile results.txt\nthreads 1\n' "$alpha" >parameters.txt
"$epifront" >epifront.out 2>epifront.err || fail "epifront"

# The data handed to PLINK: the same table as a binary fileset. PLINK is held
# to one thread and a small workspace, since many replicates run at once.
"$here/csv_to_ped.sh" data.csv data
plink_common=(--allow-no-sex --threads 1 --memory 256)
"$plink" --file data --make-bed "${plink_common[@]}" --out data >/dev/null || fail "plink --make-bed"
rm -f data.ped
# The reporting threshold only has to lie above the Bonferroni one; the pairs
# below the latter are picked out of the report.
"$plink" --bfile data --epistasis --epi1 0.001 "${plink_common[@]}" --out epistasis >/dev/null ||
    fail "plink --epistasis"
"$plink" --bfile data --fast-epistasis --epi1 0.001 "${plink_common[@]}" --out fast >/dev/null ||
    fail "plink --fast-epistasis"

threshold=$(awk -v a="$alpha" -v l="$loci" 'BEGIN { printf "%.17g", a / (l * (l - 1) / 2) }')

# found/false/false-null of a list of reported pairs, one "NAME NAME" a line.
classify() {
    awk -v a="$first" -v b="$second" '
        NF == 0 { next }
        { if (a != "" && (($1 == a && $2 == b) || ($1 == b && $2 == a))) found = 1
          else { other = 1; if (a == "" || ($1 != a && $1 != b && $2 != a && $2 != b)) null = 1 } }
        END { printf "%s %d %d\n", a == "" ? "-" : found + 0, other + 0, null + 0 }'
}

# epifront's results file: the first table's pairs, then, after the heading
# of the second, its pairs.
front=$(awk '/^The nondominated results:/ { t = 1; next } /^The final results:/ { t = 2; next }
             /^Loci 1 / || NF == 0 { next } t == 1 { print $1, $2 }' results.txt)
final=$(awk '/^The final results:/ { t = 1; next } /^Loci 1 / || NF == 0 { next } t == 1 { print $1, $2 }' results.txt)
grep -q '^The final results:' results.txt || fail "epifront wrote no second table"
read -r e_table e_false e_null < <(printf '%s' "$final" | classify)
read -r e_front _ _ < <(printf '%s' "$front" | classify)

# PLINK's reports: CHR1 SNP1 CHR2 SNP2 ... P, with P last.
# A p-value that is not a number (NA) is no finding.
for report in epistasis.epi.cc fast.epi.cc; do [ -f $report ] || fail "PLINK wrote no $report"; done
plink_pairs() {
    awk -v t="$threshold" 'NR > 1 && $NF ~ /^[0-9.]+([eE][-+]?[0-9]+)?$/ && $NF + 0 < t + 0 { print $2, $4 }' "$1"
}
read -r p_found p_false p_null < <(plink_pairs epistasis.epi.cc | classify)
read -r f_found f_false f_null < <(plink_pairs fast.epi.cc | classify)

cd "$work"
[ "${KEEP_REPLICATES:-0}" = 1 ] || rm -rf "$dir"
echo "$setting $replicate $e_table $e_front $e_false $e_null $p_found $p_false $p_null $f_found $f_false $f_null"
