#pragma once
// Everything the HTML report shows, gathered once the run has succeeded. The
// renderers read only this record, so they are pure functions from data to
// markup and are tested without a data set.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A pair of loci with its two objective values (smaller is better for both).
struct ReportPair {
    std::string first;
    std::string second;
    double k2 = 0.0;
    double aic = 0.0;
    bool significant = false;  // passes the chi-square screen
};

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
};

struct ReportPoint {
    double k2 = 0.0;
    double aic = 0.0;
};

// The chi-square screen of the front's loci: every pair (i, j), i < j, of
// `loci` was tested; p_values[k] belongs to the k-th pair in that order.
struct ReportScreen {
    std::vector<std::string> loci;
    std::vector<double> p_values;
    double threshold = 0.0;  // a pair is significant when threshold > p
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
    // The settings in force, as name and value, in the order to show them.
    std::vector<std::pair<std::string, std::string>> settings;
    int64_t pairs_scored = 0;
    double bonferroni_threshold = 0.0;
    // Logistic fits done and skipped by pruning, when the scan counts them.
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
    std::vector<ReportSignificantPair> significant;    // in the order of the results file
    std::vector<ReportPoint> sample;                   // other pairs, for context
    ReportScreen screen;
};
