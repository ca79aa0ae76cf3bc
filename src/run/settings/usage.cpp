/*
 * Decides whether a command line asks for help, the version or a run, and builds the texts for the
 * first two. The decision reads only the argument strings, so it can be made before any setting is
 * parsed. The usage text joins fixed prose with the list from settings_help(), while the version
 * text and the one-line identity draw on the same version, commit and SIMD level.
 */
#include "run/settings/usage.h"

#include "run/settings/build_info.h"
#include "run/settings/settings_table.h"

#ifndef EPIFRONT_VERSION
// Used when the build defines no version. A definition from the build has to be a string literal,
// since it is appended to a std::string below.
#define EPIFRONT_VERSION "unknown"
#endif

// Help wins over version wherever it stands, so "--version --help" gives help. Words that are
// neither, known or not, leave the action at run.
CommandLineAction command_line_action(const std::vector<std::string>& arguments) {
    CommandLineAction action = CommandLineAction::run;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") return CommandLineAction::help;
        // Tested before the general flag branch, so that --version does not swallow the word after
        // it. The action is only remembered, because a later --help must still be found.
        if (argument == "--version") {
            action = CommandLineAction::version;
        } else if (argument.size() > 2 && argument.compare(0, 2, "--") == 0 && argument != "--html") {
            // The word after a flag is its value ("--out -h" names a
            // prefix, which the command line reader then judges), not a
            // request for help.
            ++i;
        }
    }
    return action;
}

std::vector<std::string> command_line_arguments(int argc, char** argv) {
    std::vector<std::string> arguments;
    // Starts at 1 to leave out the program's name; with argc of 0 or 1 the result is empty.
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return arguments;
}

std::string usage_text() {
    // --html is the one flag shown here without a value besides help and version, which matches
    // the exception in command_line_action; another such flag would need adding there too, or the
    // word after it would be skipped.
    return "Usage: epifront [--params FILE] [--KEY VALUE ...] [--out PREFIX [--html]]\n"
           "       epifront --help | --version\n"
           "\n"
           "Searches case/control genotype data for pairs of loci whose joint genotype is\n"
           "associated with the class. Without arguments, run it in a folder that holds\n"
           "parameters.txt, one setting per line, each line starting with its key, e.g.\n"
           "\n"
           "  dim_epi = 2\n"
           "  alpha = 0.05\n"
           "  infile example.csv\n"
           "  outfile results.txt\n"
           "  threads 8\n"
           "\n"
           "Settings (default in brackets):\n" +
           settings_help() +
           "\n"
           "A path follows its key after blanks, without \"=\". Notes on likely mistakes and\n"
           "a closing summary go to standard error.\n"
           "\n"
           "Every setting is also a flag, --KEY VALUE, read as the line \"KEY VALUE\" is and\n"
           "applied over the parameter file's line; with flags and no parameter file, the\n"
           "flags alone are the settings. A flag's number is read whole: digits alone for\n"
           "a count, a plain decimal number such as 0.05 or 1e-3 for a rate. Besides:\n"
           "  --params FILE    read the settings from FILE instead of parameters.txt\n"
           "  --bfile PREFIX   the PLINK fileset PREFIX.bed, .bim, .fam (infile PREFIX.bed)\n"
           "  --vcf FILE       a VCF or bgzipped VCF file (infile FILE)\n"
           "  --bcf FILE       a BCF file (infile FILE)\n"
           "  --pheno FILE     the phenotype file of a VCF or BCF (phenotypes FILE)\n"
           "  --out PREFIX     PREFIX.results.txt, PREFIX.tsv and the log PREFIX.log\n"
           "  --html           with --out, the report as well, at PREFIX.html\n"
           "  -h, --help       show this text\n"
           "  --version        show the version, the commit and the SIMD level in use\n"
           "\n"
           "e.g. epifront --bfile study --alpha 0.05 --maf 0.01 --out results/study\n";
}

std::string program_identity() {
    // The leading std::string makes each + a concatenation; two bare literals cannot be added.
    return std::string("epifront ") + EPIFRONT_VERSION + " (commit " + build_commit() + "; " + simd_level() + ")";
}

std::string version_text() {
    return std::string("epifront ") + EPIFRONT_VERSION + "\n" + "commit " + build_commit() + "\n" +
           "SIMD chosen at run time: " + simd_level() + "\n";
}
