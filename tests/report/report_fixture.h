#pragma once
// Report contents made by hand for the renderer tests.

#include <cmath>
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
