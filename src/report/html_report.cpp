/*
 * Assembles the report as one HTML page with its style inline and its drawings as inline SVG, and
 * writes it through an atomic output. render_report fixes the order of the sections and leaves
 * their content to the render functions it calls, each returning a piece of markup that is
 * appended as it is. The style sheet and the drawing code are tied by class names, so renaming a
 * class on one side silently drops its look on the other. finish_report is the step that touches
 * the file.
 */
#include "report/html_report.h"

#include "base/text.h"
#include "report/genome_view_svg.h"
#include "report/markup.h"
#include "report/objective_space_svg.h"
#include "report/interaction_table.h"
#include "report/report_tables.h"
#include "report/run_summary_html.h"
#include "report/screen_matrix_svg.h"
#include "report/shown_pairs.h"

namespace {

// System fonts only; the drawings scale to the width of the page, and print
// one to a page side without their backgrounds. A number never breaks across
// lines: a browser breaks "9.5e-07" after its hyphen when a table is
// squeezed.
const char* const STYLE = R"(
:root { color-scheme: light; }
body { font: 15px/1.45 system-ui, -apple-system, "Segoe UI", Roboto, "Noto Sans", "DejaVu Sans", sans-serif;
  color: #1b1b1b; background: #fff; margin: 0 auto; padding: 1.2em 1.5em 3em; max-width: 1080px; }
h1 { font-size: 1.5em; margin: 0.2em 0 0.1em; }
h2 { font-size: 1.2em; margin: 1.6em 0 0.5em; border-bottom: 1px solid #ccc; padding-bottom: 0.15em; }
p.lead { margin: 0 0 1em; color: #444; }
code { font-family: ui-monospace, "DejaVu Sans Mono", Menlo, Consolas, monospace; font-size: 0.92em; }
figure.plot { margin: 0.5em 0 1em; }
figure.plot > svg { display: block; width: 100%; height: auto; }
figcaption { font-size: 0.9em; color: #333; max-width: 60em; }
figcaption p { margin: 0.4em 0; }
.note { color: #7a4b00; }
.key { white-space: nowrap; margin-right: 0.6em; }
svg.swatch { display: inline; width: 14px; height: 14px; vertical-align: -2px; }
table { border-collapse: collapse; font-size: 0.9em; margin: 0.4em 0 1.2em; }
caption { text-align: left; font-weight: 600; padding: 0.3em 0; }
th, td { padding: 0.2em 0.7em; border-bottom: 1px solid #e2e2e2; text-align: left; vertical-align: top; }
thead th { border-bottom: 2px solid #999; }
td.num { text-align: right; font-variant-numeric: tabular-nums; }
td.num, span.num { white-space: nowrap; }
tr.significant td { background: #fdecea; }
table.facts th { font-weight: 600; white-space: nowrap; padding-right: 1.5em; }
.tables { display: flex; flex-wrap: wrap; gap: 0 2.5em; align-items: flex-start; }
svg text { font-family: system-ui, "DejaVu Sans", sans-serif; fill: #222; }
.tick, .legend-text { font-size: 11px; fill: #444; }
.axis-title, .legend-title { font-size: 12px; font-weight: 600; }
.label { font-size: 11px; fill: #0d3d75; paint-order: stroke; stroke: #fff; stroke-width: 3px; stroke-linejoin: round; }
.name { fill: #222; }
.frame { fill: none; stroke: #888; }
.grid { stroke: #ececec; }
.band { fill: #f1eee6; }
.band-label { font-weight: 600; fill: #7a4b00; }
.band-count { font-weight: 400; fill: #7a4b00; paint-order: stroke; stroke: #f1eee6; stroke-width: 3px; }
p.band-list { font-size: 0.95em; margin: 0.3em 0; }
.null-line { fill: none; stroke: #555; stroke-width: 1.2; stroke-dasharray: 6 4; }
.null-label { fill: #444; }
.front-rest { fill: none; stroke: #6f9bd1; stroke-width: 3; stroke-linecap: round; }
.cloud { fill: none; stroke: #a9a9a9; stroke-width: 2.6; stroke-linecap: round; }
.stair { fill: none; stroke: #1f5fa8; stroke-width: 1.6; }
.front-point { fill: #1f5fa8; stroke: #fff; stroke-width: 1; }
.front-point.significant { fill: #d62728; stroke: #3b0a0a; stroke-width: 1.3; }
.front-point.unfit { stroke: #e08a00; stroke-width: 2.4; }
.table-key { display: block; font-weight: 400; font-size: 0.92em; color: #444; max-width: 60em; }
tr.unfit td.fit { color: #7a4b00; font-weight: 600; }
.sig-point { fill: #fff; fill-opacity: 0.6; stroke: #d62728; stroke-width: 2; }
.diagonal { fill: none; stroke: #ccc; stroke-dasharray: 4 4; }
.chromosome-line { fill: none; stroke: #cfcfcf; stroke-width: 0.8; }
.genome-cell { fill: none; stroke-linecap: square; }
.genome-front { stroke: #1f5fa8; stroke-width: 1.4; }
.genome-pass { fill: none; stroke: #d62728; stroke-width: 2; }
.cell { stroke: #fff; stroke-width: 0.5; }
.cell.nan { fill: #e6e6e6; }
.nan-cross { stroke: #9a9a9a; stroke-width: 1; }
.cell.significant { fill: none; stroke: #d62728; stroke-width: 2.2; }
.legend-frame { fill: none; stroke: #888; stroke-width: 0.5; }
.threshold { stroke: #000; stroke-width: 2; }
@media (max-width: 700px) { body { padding: 0.8em; font-size: 14px; } }
@media print {
  @page { margin: 14mm; }
  body { max-width: none; padding: 0; font-size: 10pt; }
  h2 { break-after: avoid; }
  figure.plot, table.facts { break-inside: avoid; }
  figure.plot > svg { max-height: 230mm; }
  thead { display: table-header-group; }
  tr { break-inside: avoid; }
  tr.significant td { background: none; font-weight: 600; }
}
)";

// Cuts at the last forward slash: runs/a/data.bed becomes data.bed. A path without a slash comes
// back whole, and one that ends in a slash gives an empty name.
std::string file_name_of(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string render_report(const ReportContent& content) {
    // Escaped once here and then used in both the title and the heading, so it must not be escaped
    // again below.
    const std::string data_name = html_escape(file_name_of(content.run.data_path));
    // The style goes in unescaped, since browsers read the content of a style element as raw text;
    // it must therefore not contain a closing style tag. The charset is declared early because the
    // page holds characters beyond ASCII, such as the multiplication sign in tooltips.
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                       "<title>epifront: " + data_name + "</title>\n<style>" + STYLE + "</style>\n</head>\n<body>\n";
    html += "<h1>epifront: pairs of loci in <code>" + data_name + "</code></h1>\n";
    // The words handed to counted are a noun for the scored pairs but a verb for the screen, since
    // there it is the verb that changes with the number: one passes, two pass.
    html += "<p class=\"lead\">" + counted(content.run.pairs_scored, "pair", "pairs") + " scored; " +
            with_thousands(static_cast<int64_t>(content.front.size())) + " on the nondominated front; " +
            counted(content.significant_total, "passes", "pass") + " the screen. " +
            html_escape(content.run.date) + ".</p>\n";
    // Chosen once and passed to the objective space, the genome view and the front table, so that
    // the pairs marked in the drawings are the ones the table lists. The entries are indices into
    // content.front and hold only for that vector in its present order.
    const std::vector<size_t> shown = select_shown_front(content.front, MAX_SHOWN_PAIRS);
    html += "<h2>The front</h2>\n" + render_objective_space(content, shown) + "\n";
    html += "<h2>The screen</h2>\n" + render_screen_matrix(content.screen) + "\n";
    html += "<h2>The genome</h2>\n" + render_genome_view(content, shown) + "\n";
    // The tables share one flex container, which sets them side by side where the page is wide
    // enough and wraps them otherwise. The interaction table is optional: it is dereferenced only
    // when present, and an empty string stands in for it otherwise.
    html += "<h2>The results</h2>\n<div class=\"tables\">" + render_front_table(content.front, shown, content.run.pairs_scored) +
            render_significant_table(content.significant, content.significant_total) +
            (content.interaction ? render_interaction_table(*content.interaction) : std::string()) + "</div>\n";
    html += "<h2>The run</h2>\n" + render_run_summary(content.run) + "\n";
    return html + "</body>\n</html>\n";
}

// The three steps are chained with &&, so a failure stops the ones after it, and the page is not
// even rendered when the output cannot be opened. Returns true only when the last step has
// succeeded too.
bool finish_report(const std::string& path, const ReportContent& content, AtomicOutput& output) {
    if (open_atomic_output(output, path, "report file") && write_atomic_output(output, render_report(content)) &&
        finish_atomic_output(output))
        return true;
    // Reached after a failure of any of the three steps, a failed open included, so abandoning has
    // to cope with an output that was not opened. The caller keeps ownership of `output`.
    abandon_atomic_output(output);
    return false;
}
