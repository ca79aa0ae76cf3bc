#pragma once
// Report contents made by hand for the renderer tests.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "report/report_content.h"

// A run of four loci: a front of three pairs, one of which passes the
// screen, a second significant pair off the front, and a cloud of five.
inline ReportContent small_report() {
    ReportContent content;
    ReportRun& run = content.run;
    run.version = "1.0.0";
    run.date = "2026-12-21 12:00:00 UTC";
    run.data_path = "study/data.csv";
    run.data_bytes = 123456;
    run.loci = 4;
    run.samples = 10;
    run.cases = 6;
    run.controls = 4;
    run.missing_calls = 3;
    run.settings = {{"dim_epi", "2"}, {"alpha", "0.05"}, {"infile", "study/data.csv"}};
    run.pairs_scored = 6;
    run.bonferroni_threshold = 0.05 / 6;
    run.threads = 4;
    run.wall_seconds = 1.25;
    run.peak_memory_bytes = 12 * 1000 * 1000;
    content.front = {{"rs1", "rs2", 10.0, 30.0, false}, {"rs1", "rs3", 12.0, 25.0, true}, {"rs2", "rs4", 15.0, 21.0, false}};
    content.significant = {{"rs1", "rs3", 40.0, 1e-6, 12.0, 25.0, true}, {"rs3", "rs4", 35.0, 2e-6, 18.0, 28.0, false}};
    content.significant_total = 2;
    content.sample = {{11.0, 33.0}, {14.0, 29.0}, {16.0, 26.0}};
    content.screen.loci = {"rs1", "rs2", "rs3", "rs4"};
    // (1,2) (1,3) (1,4) (2,3) (2,4) (3,4)
    content.screen.p_values = {0.5, 1e-6, 0.2, 0.9, 0.03, 2e-6};
    content.screen.threshold = run.bonferroni_threshold;
    return content;
}

// The drawing of a figure, without the swatches of its caption.
inline std::string drawing_of(const std::string& figure) { return figure.substr(0, figure.find("</svg>")); }

// True when a geometric attribute holds a number that is not finite, which
// no browser would draw. (A scan, not a regex: a path of a drawing can be
// longer than std::regex can take.)
inline bool has_non_finite_attribute(const std::string& markup) {
    static const char* const names[] = {"x", "y", "cx", "cy", "r", "d", "width", "height", "transform",
                                        "x1", "x2", "y1", "y2", "viewBox"};
    for (const char* name : names) {
        const std::string key = std::string(" ") + name + "=\"";
        for (size_t at = markup.find(key); at != std::string::npos; at = markup.find(key, at + 1)) {
            const size_t start = at + key.size(), end = markup.find('"', start);
            const std::string value = markup.substr(start, end - start);
            if (value.find("nan") != std::string::npos || value.find("inf") != std::string::npos) return true;
        }
    }
    return false;
}

// Occurrences of `needle` in `text`.
inline size_t count_of(const std::string& text, const std::string& needle) {
    size_t count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++count;
    return count;
}

// small_report with the facts of every front pair, adjusted fits and a
// threshold and alpha in exponent form: a page whose cells hold numbers such
// as 9.5256e-07, which a browser would break after the hyphen.
inline ReportContent report_with_exponent_numbers() {
    ReportContent content = small_report();
    content.run.settings = {{"dim_epi", "2"}, {"alpha", "5e-08"}, {"infile", "study/data-2-e-07.csv"}};
    content.run.bonferroni_threshold = 8.3333e-09;
    for (size_t k = 0; k < content.front.size(); ++k) {
        PairFollowUp facts;
        facts.n_called = 1234;
        facts.maf1 = 0.000123;
        facts.maf2 = 0.5;
        facts.p_locus1 = 9.5256e-07 / static_cast<double>(k + 1);
        facts.p_locus2 = 1.2345e-123;
        facts.p_interaction = 3.25e-11;
        AdjustedFollowUp adjusted;
        adjusted.n = 1200;
        adjusted.odds_ratio = 1.23456e-05;
        adjusted.standard_error = 0.123456;
        adjusted.p_interaction = 7.0625e-09;
        adjusted.p_joint = 4.5e-300;
        adjusted.fit = AdjustedFit::converged;
        facts.adjusted = adjusted;
        content.front[k].facts = std::make_shared<const PairFollowUp>(facts);
    }
    content.significant[0].p_value = 9.5256e-07;
    content.significant[1].p_value = 1.0625e-10;
    return content;
}
