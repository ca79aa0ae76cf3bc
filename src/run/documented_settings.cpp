#include "run/documented_settings.h"

std::vector<DocumentedSetting> documented_settings() {
    return {
        {"dim_epi", "N", "2", "Interaction order; only 2 (pairs) is supported, anything else is refused.", {}, false},
        {"alpha", "NUMBER", "0: nothing is reported",
         "Significance level before the Bonferroni correction; write 0.05, not .05.", {}, false},
        {"infile", "PATH", "none",
         "The genotype data: a comma-separated table, the .bed of a PLINK fileset, or a .vcf, .vcf.gz or .bcf file.",
         {}, true},
        {"outfile", "PATH", "none", "The results file.", {}, true},
        {"threads", "N", "0", "Scoring threads; 0 is every hardware thread.", {}, false},
        {"tsv", "PATH", "none", "Also write the results as a tab-separated table for programs (R, pandas).", {}, true},
        {"aic_missing", "keep|drop", "keep",
         "keep: a missing call enters the AIC as the code 3; drop: the AIC is fitted on the samples called at both "
         "loci.",
         {"keep", "drop"}, false},
        {"progress", "N", "50", "A progress line every this many pairs; 0 for none.", {}, false},
        {"checkpoint", "PATH", "none",
         "A file to save the scan's state to at least once a minute and on Ctrl-C, and to resume it from.", {}, true},
        {"phenotypes", "PATH", "none",
         "The case/control phenotype file of a VCF or BCF infile, in PLINK's layout: FID, IID, 1 (control) or 2 "
         "(case).",
         {}, true},
        {"maf", "NUMBER", "none", "Leave out loci whose minor-allele frequency is below it.", {}, false},
        {"geno", "NUMBER", "none", "Leave out loci whose share of missing calls is above it.", {}, false},
        {"report", "PATH", "none", "Also write an HTML report of the run (one page, nothing fetched) to this path.",
         {}, true},
        {"log", "PATH", "none",
         "A log of the run: the command line, the settings in force and every line it printed.", {}, true},
    };
}
