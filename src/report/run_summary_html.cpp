/*
 * Builds one HTML table of facts about a run by appending a row at a time to a single string. Text
 * taken from the run, such as paths, load lines and settings, goes through html_escape before it
 * enters the markup, because the row helper inserts what it is given as it stands. Optional facts
 * lose their row, or their part of one, when they are absent. The size and duration formatters
 * give a short figure and, where it helps, a second form in brackets.
 */
#include "report/run_summary_html.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/text.h"
#include "report/markup.h"

namespace {

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// A share for a reader: three significant digits, as a percentage.
std::string percent(int64_t part, int64_t whole) {
    // Also keeps the division below away from zero; with no calls at all the row reads "none (0 of
    // 0 genotype calls)".
    if (whole <= 0) return "none";
    const double share = 100.0 * static_cast<double>(part) / static_cast<double>(whole);
    char text[64];
    // 1 of 3 gives "33.3 %"; very small shares switch to exponent form, so 1 of 10,000,000 gives
    // "1e-05 %".
    std::snprintf(text, sizeof text, "%.3g %%", share);
    return text;
}

// A number kept on one line (the page's span.num); other text as it is.
std::string unbroken_if_number(const std::string& text) {
    char* end = nullptr;
    // A number only if strtod consumes the text to its last character: "0.05" qualifies, "0.05 x"
    // does not. Empty text is ruled out first, since there the end pointer would equal the end of
    // the text without a digit read.
    const bool number = !text.empty() && (std::strtod(text.c_str(), &end), end == text.c_str() + text.size());
    return number ? "<span class=\"num\">" + html_escape(text) + "</span>" : html_escape(text);
}

// Both arguments are inserted as markup, so callers escape text before they pass it.
std::string row(const std::string& name, const std::string& value_html) {
    return "<tr><th scope=\"row\">" + name + "</th><td>" + value_html + "</td></tr>";
}

}  // namespace

std::string format_bytes(int64_t bytes) {
    static const char* UNITS[] = {"kB", "MB", "GB", "TB"};
    if (bytes < 1000) return with_thousands(bytes) + " bytes";
    double value = static_cast<double>(bytes);
    // Starts one before the first unit. At least 1000 bytes arrive here, so the loop runs at least
    // once and the index is valid; it stops at TB however large the value. 45,600 is divided once,
    // to 45.6 with unit 0: "45.6 kB (45,600 bytes)".
    int unit = -1;
    while (value >= 1000.0 && unit < 3) value /= 1000.0, ++unit;
    char head[64];
    std::snprintf(head, sizeof head, "%.3g %s", value, UNITS[unit]);
    return std::string(head) + " (" + with_thousands(bytes) + " bytes)";
}

std::string format_duration(double seconds) {
    // NaN and infinity must leave here, as they cannot be converted to an integer below.
    if (!std::isfinite(seconds)) return format_number(seconds) + " s";
    const std::string plain = fixed(seconds, 3) + " s";
    if (seconds < 120.0) return plain;
    // The spelled form drops the fraction, which the plain form keeps: 3725.5 gives 1 h, 2 min and
    // 5 s, so "3725.500 s (1 h 2 min 5 s)".
    const int64_t whole = static_cast<int64_t>(seconds);
    const int64_t hours = whole / 3600, minutes = (whole % 3600) / 60, rest = whole % 60;
    std::string spelled = (hours > 0 ? std::to_string(hours) + " h " : "") + std::to_string(minutes) + " min " +
                          std::to_string(rest) + " s";
    return plain + " (" + spelled + ")";
}

std::string render_run_summary(const ReportRun& run) {
    std::string html = "<table class=\"facts\"><tbody>";
    html += row("Program", "epifront " + html_escape(run.version));
    html += row("Report written", html_escape(run.date));
    html += row("Data file", "<code>" + html_escape(run.data_path) + "</code>" +
                                 (run.data_bytes ? ", " + format_bytes(*run.data_bytes) : ""));
    std::string loci = with_thousands(run.loci);
    if (run.loci_read > run.loci) loci += " scanned, of " + with_thousands(run.loci_read) + " read";
    for (const std::string& line : run.load_lines) loci += "<br>" + html_escape(line);
    html += row("Loci", loci);
    html += row("Samples", with_thousands(run.samples) + ": " + with_thousands(run.cases) + " cases (class 1), " +
                               with_thousands(run.controls) + " controls (class 0)");
    // Widened before the multiplication, so that the product is formed in 64 bits: 500,000 loci by
    // 5,000 samples is already 2.5 billion calls.
    const int64_t calls = static_cast<int64_t>(run.loci) * run.samples;
    html += row("Missing calls",
                percent(run.missing_calls, calls) + " (" + with_thousands(run.missing_calls) + " of " +
                    with_thousands(calls) + " genotype calls)");
    if (!run.covariates.empty()) html += row("Covariates", html_escape(run.covariates));
    std::string settings;
    for (const auto& setting : run.settings)
        settings += "<code>" + html_escape(setting.first) + "</code> " + unbroken_if_number(setting.second) + "<br>";
    html += row("Settings", settings);
    html += row("Pairs scored", with_thousands(run.pairs_scored) +
                                    (run.space_description.empty()
                                         ? std::string(" (every pair of loci, both scores)")
                                         : " (" + html_escape(run.space_description) + "; both scores)"));
    html += row("Bonferroni threshold", "p &lt; <span class=\"num\">" + format_number(run.bonferroni_threshold) + "</span>" +
                                            " (\u03b1 divided by the number of pairs)");
    // The share needs both counts, since their sum is the whole; with either one absent there is
    // no row.
    if (run.fits_done && run.fits_skipped) {
        const int64_t fits = *run.fits_done + *run.fits_skipped;
        html += row("Fits skipped by the bound", percent(*run.fits_skipped, fits) + " (" +
                                                     with_thousands(*run.fits_skipped) + " of " +
                                                     with_thousands(fits) + " logistic fits)");
    }
    html += row("Threads", std::to_string(run.threads) +
                               (run.processes > 1 ? " per process, " + std::to_string(run.processes) + " processes"
                                                  : ", one process"));
    html += row("Wall time", format_duration(run.wall_seconds));
    if (run.peak_memory_bytes)
        html += row("Peak memory", format_bytes(*run.peak_memory_bytes) +
                                       (run.processes > 1 ? " (the process that wrote the report)" : ""));
    return html + "</tbody></table>";
}
