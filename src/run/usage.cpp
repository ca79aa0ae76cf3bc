#include "run/usage.h"

#ifndef EPIFRONT_VERSION
#define EPIFRONT_VERSION "unknown"
#endif

CommandLineAction command_line_action(const std::vector<std::string>& arguments) {
    CommandLineAction action = CommandLineAction::run;
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h") return CommandLineAction::help;
        if (argument == "--version") action = CommandLineAction::version;
    }
    return action;
}

std::vector<std::string> command_line_arguments(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return arguments;
}

std::string usage_text() {
    return "Usage: epifront [--help | --version]\n"
           "\n"
           "Searches case/control genotype data for pairs of loci whose joint genotype is\n"
           "associated with the class. It takes no arguments: run it in a folder that holds\n"
           "parameters.txt, one setting per line, each line starting with its key, e.g.\n"
           "\n"
           "  dim_epi = 2\n"
           "  alpha = 0.05\n"
           "  infile example.csv\n"
           "  outfile results.txt\n"
           "  threads 8\n"
           "\n"
           "Settings (default in brackets):\n"
           "  dim_epi      interaction order; only 2 (pairs) is supported [2]\n"
           "  alpha        significance level before the Bonferroni correction; write\n"
           "               0.05, not .05 [0: nothing is reported]\n"
           "  infile       the genotype data: a comma-separated table, the .bed of a\n"
           "               PLINK fileset, or a .vcf, .vcf.gz or .bcf file [none]\n"
           "  outfile      the results file [none]\n"
           "  threads      scoring threads; 0 is every hardware thread [0]\n"
           "  tsv          also write the results as a tab-separated table for programs\n"
           "               (R, pandas) to this path [none]\n"
           "  aic_missing  keep: a missing call enters the AIC as the code 3; drop: the\n"
           "               AIC is fitted on the samples called at both loci [keep]\n"
           "  progress     a progress line every this many pairs; 0 for none [50]\n"
           "  checkpoint   a file to save the scan's state to at least once a minute and\n"
           "               on Ctrl-C, and to resume it from [none]\n"
           "  phenotypes   the case/control phenotype file of a VCF or BCF infile, in\n"
           "               PLINK's layout: FID, IID, 1 (control) or 2 (case) [none]\n"
           "  maf          leave out loci whose minor-allele frequency is below it [none]\n"
           "  geno         leave out loci whose share of missing calls is above it [none]\n"
           "  report       also write an HTML report of the run (one page, inline\n"
           "               drawings, nothing fetched) to this path [none]\n"
           "\n"
           "A path follows its key after blanks, without \"=\". Notes on likely mistakes and\n"
           "a closing summary go to standard error.\n"
           "\n"
           "Options:\n"
           "  -h, --help   show this text\n"
           "  --version    show the version\n";
}

std::string version_text() { return std::string("epifront ") + EPIFRONT_VERSION + "\n"; }
