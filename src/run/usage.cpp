/*
 * Recognises the help and version words among the arguments and builds the text that answers each.
 * Other words are passed over, so they lead to an ordinary run.
 */
#include "run/usage.h"

#include "run/settings_table.h"

#ifndef EPIFRONT_VERSION
// Stands in when the build gives no version; a given one must be a string literal to be appended
// in version_text.
#define EPIFRONT_VERSION "unknown"
#endif

CommandLineAction command_line_action(const std::vector<std::string>& arguments) {
    CommandLineAction action = CommandLineAction::run;
    for (const std::string& argument : arguments) {
        // Returns at once because nothing outranks help, whereas --version on the next line is
        // only noted: "--version -h" therefore gives help.
        if (argument == "--help" || argument == "-h") return CommandLineAction::help;
        if (argument == "--version") action = CommandLineAction::version;
    }
    return action;
}

std::vector<std::string> command_line_arguments(int argc, char** argv) {
    std::vector<std::string> arguments;
    // Index 0 is the program's name; an argc of 1 yields an empty list, which means a run.
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return arguments;
}

std::string usage_text() {
    // The settings list comes from settings_help(), so only the prose around it is kept by hand.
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
           "Settings (default in brackets):\n" +
           settings_help() +
           "\n"
           "A path follows its key after blanks, without \"=\". Notes on likely mistakes and\n"
           "a closing summary go to standard error.\n"
           "\n"
           "Options:\n"
           "  -h, --help   show this text\n"
           "  --version    show the version\n";
}

std::string version_text() { return std::string("epifront ") + EPIFRONT_VERSION + "\n"; }
