#!/bin/sh
# Converts a genotype table of epifront's CSV format into a PLINK text fileset
# (<prefix>.ped and <prefix>.map), so that PLINK can scan the very same data.
#
#   bench/csv_to_ped.sh data.csv prefix
#
# A code counts the copies of allele A: 0 -> "B B", 1 -> "A B", 2 -> "A A",
# 3 (missing) -> "0 0". Class 0 (control) becomes phenotype 1, class 1 (case)
# phenotype 2. Sex is left unknown (PLINK then needs --allow-no-sex). Every
# locus is put on chromosome 1, 1 kb apart, in file order.
set -e
[ $# -eq 2 ] || { echo "usage: $0 data.csv prefix" >&2; exit 2; }
csv=$1
prefix=$2
awk -F, -v map="$prefix.map" -v ped="$prefix.ped" '
{ sub(/\r$/, "") }
NR == 1 {
    loci = NF - 1
    for (i = 1; i <= loci; ++i) printf "1 %s 0 %d\n", $i, i * 1000 > map
    code["0"] = " B B"; code["1"] = " A B"; code["2"] = " A A"; code["3"] = " 0 0"
    next
}
NF == 0 { next }
{
    if (NF != loci + 1) { printf "%s: line %d has %d fields, expected %d\n", FILENAME, NR, NF, loci + 1 > "/dev/stderr"; exit 1 }
    if ($NF != "0" && $NF != "1") { printf "%s: line %d: class label %s\n", FILENAME, NR, $NF > "/dev/stderr"; exit 1 }
    line = "s" (NR - 1) " s" (NR - 1) " 0 0 0 " ($NF + 1)
    for (i = 1; i <= loci; ++i) {
        g = code[$i]
        if (g == "") { printf "%s: line %d, field %d: code %s\n", FILENAME, NR, i, $i > "/dev/stderr"; exit 1 }
        line = line g
    }
    print line > ped
}
' "$csv"
