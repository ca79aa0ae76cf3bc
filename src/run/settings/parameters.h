#pragma once
#include <optional>
#include <string>
#include <vector>

// Read from the working directory.
inline constexpr const char* PARAMETER_FILE = "parameters.txt";

// The settings of a run as parameters.txt gives them. Each field is one row
// of the settings table (run/settings/settings_table.h), which also holds its default:
// a new Parameters holds every default.
struct Parameters {
    Parameters();

    int dim_epi = 0;
    double alpha = 0.0;
    std::string infile;
    std::string outfile;
    int threads = 0;  // scoring threads; 0 means every hardware thread
    // Data settings, each opt-in: absent, the run is what it is without it.
    std::string phenotypes;     // case/control phenotype file of a VCF or BCF data file
    std::optional<double> maf;  // loci whose minor-allele frequency is below are left out
    std::optional<double> geno; // loci whose share of missing calls is above are left out

    // Readable output and the AIC's treatment of missing calls.
    std::string tsv;          // tab-separated table of the results; empty: none
    std::string aic_missing;  // empty or "keep": the code 3 enters as 3; "drop": complete cases

    // Long runs: the interval of the progress lines (0: none) and the file
    // that the scan's state is saved to and resumed from (empty: none).
    int progress = 0;
    std::string checkpoint;

    std::string report;  // HTML report of the run; empty: none

    // Empty or "keep": a pair whose AIC is not a number is on the front like
    // any pair that nothing dominates; "drop": it is kept off the front.
    std::string aic_nan;
    std::string failed_fits;
    std::optional<double> interaction_alpha;  // the interaction screen's level; none: no such screen

    std::string log;     // log of the run (command line, settings, console); empty: none

    // When the follow-up tests of a pair take Firth's penalized fits: empty
    // or "fallback" where the ordinary fit separates or does not converge,
    // "always", or "no".
    std::string firth;
    // An MPI job: seconds without word from a process after which it is
    // taken as lost (run/mpi/).
    int mpi_silence = 0;
    // The pairs a run scores (run/phases/pair_space_phase.h); each empty or
    // absent: the run scores every pair of the kept loci, as without them.
    std::string extract;  // list of the loci to keep, one name a line
    std::string exclude;  // list of the loci to leave out
    std::string chr;      // the chromosomes whose loci are kept, e.g. 1-22,X
    std::string set_a;    // list file of set A
    std::string set_b;    // list file of set B, or "all"
    std::optional<double> gap;  // kilobases: nearer pairs on one chromosome are left out

    // The covariate file of the adjusted follow-up fits (empty: none) and
    // the columns of it to use (empty: all).
    std::string covariates;
    std::string covariate_names;

    // A VCF's calls from its dosages: empty for GT, "DS" or "GP"; a dosage
    // farther than hard_call_threshold from 0, 1 and 2 is a missing call.
    std::string dosage;
    double hard_call_threshold = 0.0;

    // How case/control codes read: empty or "12" (1 control, 2 case), "01"
    // (0 control, 1 case), as PLINK's --1.
    std::string phenotype_coding;
};

// What a settings file held beyond its values, for the notes on likely
// mistakes.
struct ParameterFileContent {
    bool opened = false;
    std::string path = PARAMETER_FILE;  // the file as named: messages about its lines name it
    bool infile_line = false;   // some line starts with the key infile
    bool outfile_line = false;  // some line starts with the key outfile
    // Every line as read (a line longer than a piece is several), in order,
    // without its line end: line k + 1 of the file is lines[k].
    std::vector<std::string> lines;
};

// Reads the settings file at `path` into `params`, keeping the defaults for
// every setting that it does not mention. Prints nothing; false when the file
// cannot be opened (missing, or not a regular file), the defaults then stand.
// `facts`, when given, tells which keys of the paths occur.
bool read_parameters(const std::string& path, Parameters& params, ParameterFileContent* facts = nullptr);

// The console line of a settings file that cannot be opened.
std::string unopened_parameter_file_line(const std::string& path);

// Applies one line of the settings file (without its line end): the row of
// the settings table whose key starts it, if any.
void apply_parameter_line(const std::string& line, Parameters& params);
