#pragma once
// Everything the HTML report shows, gathered once the run has succeeded. The
// renderers read only this record, so they are pure functions from data to
// markup and are tested without a data set.

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "search/pair_space.h"
#include "stats/pair_follow_up.h"

// A pair of loci with its two objective values (smaller is better for both).
struct ReportPair {
    std::string first;
    std::string second;
    double k2 = 0.0;
    double aic = 0.0;
    bool significant = false;  // passes the chi-square screen
    double p_value = NAN;      // of the chi-square screen, which tests every front pair
    // Where its two loci lie, when the data file names chromosomes and
    // positions (see ReportGenome); -1 when it does not.
    int first_locus = -1;
    int second_locus = -1;
    // What drives the pair (samples called, frequencies, each locus alone,
    // the product term, how its fit ended), for the pairs the page shows;
    // held apart, since a front can hold millions of pairs without them.
    std::shared_ptr<const PairFollowUp> facts = nullptr;
};

// Whether the scan's logistic fit of a pair stopped short of a maximum (a
// singular design, separated classes, passes run out, a step that did not
// settle), so that its AIC is not that of a fitted model.
inline bool fit_failed(const ReportPair& pair) { return pair.facts && pair.facts->fit != FitStatus::converged; }

// A pair that passes the screen, with both its test and its objective values
// (scored for the report, so that it can be placed in the objective space).
struct ReportSignificantPair {
    std::string first;
    std::string second;
    double statistic = 0.0;
    double p_value = 0.0;
    double k2 = 0.0;
    double aic = 0.0;
    bool on_front = false;
    int first_locus = -1;  // as in ReportPair
    int second_locus = -1;
};

// The interaction screen of a run with interaction_alpha: the pairs that the
// page shows (at most MAX_SHOWN_PAIRS, shown_pairs.h), by p-value, and how
// many passed of how many tested, below which threshold.
struct ReportInteractionPair {
    std::string first;
    std::string second;
    double statistic = 0.0;
    double p_value = 0.0;
};

struct ReportInteraction {
    std::vector<ReportInteractionPair> shown;
    int64_t passed = 0;
    int64_t tested = 0;
    double threshold = 0.0;
};

struct ReportPoint {
    double k2 = 0.0;
    double aic = 0.0;
};

// The chi-square screen of the front's loci: every pair (i, j), i < j, of
// `loci` was tested; p_values[k] belongs to the k-th pair in that order.
struct ReportScreen {
    std::vector<std::string> loci;
    std::vector<int> locus_indices;  // of each of `loci` in the data set, for its place on the genome
    std::vector<double> p_values;
    double threshold = 0.0;  // a pair is significant when threshold > p
};

// The chromosome and position of every scanned locus, in the data set's
// order, when the data file names them (PLINK .bim, VCF); empty otherwise.
struct ReportGenome {
    std::vector<std::string> chromosomes;  // per locus
    std::vector<int64_t> positions;        // per locus, base pairs
};

struct ReportRun {
    std::string version;
    std::string date;  // local time of the report, as text
    std::string data_path;
    std::optional<int64_t> data_bytes;  // absent when the size could not be read
    int loci = 0;       // scanned, after the locus filters
    int loci_read = 0;  // in the data file
    std::vector<std::string> load_lines;  // what the filters left out, one line each
    int samples = 0;
    int cases = 0;
    int controls = 0;
    int64_t missing_calls = 0;  // genotype calls with the missing code
    std::string covariates;     // of the adjusted fits (data/covariate_file.h's summary); empty: none
    // The settings in force, as name and value, in the order to show them.
    std::vector<std::pair<std::string, std::string>> settings;
    int64_t pairs_scored = 0;
    // The pairs scored when the settings asked for a space of them, as the
    // summary says it, and the space itself; empty and null: every pair.
    std::string space_description;
    const PairSpace* space = nullptr;
    // AIC of the model with the intercept alone, over every sample: where a
    // pair with no association lies. NaN when there is no sample of a class.
    double null_aic = NAN;
    double bonferroni_threshold = 0.0;
    // Logistic fits done, and left out because the bound of a pair's cells
    // showed the front beats it, when the scan counts them.
    std::optional<int64_t> fits_done;
    std::optional<int64_t> fits_skipped;
    int threads = 1;
    int processes = 1;
    double wall_seconds = 0.0;
    std::optional<int64_t> peak_memory_bytes;
};

struct ReportContent {
    ReportRun run;
    std::vector<ReportPair> front;                     // in the order of the results file
    // The pairs that pass the screen which the page shows (at most
    // MAX_SHOWN_PAIRS, see shown_pairs.h), in the order of the results file,
    // and how many pass in all.
    std::vector<ReportSignificantPair> significant;
    int64_t significant_total = 0;
    std::vector<ReportPoint> sample;                   // other pairs, for context
    ReportScreen screen;
    ReportGenome genome;
    std::optional<ReportInteraction> interaction;  // with interaction_alpha
};
