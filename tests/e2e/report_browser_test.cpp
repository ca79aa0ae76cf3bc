// The report in a real browser: headless Chromium loads each page, its DOM
// holds the rows of both tables of the results file that the page shows,
// escaped as they should be, and every front pair it lists is drawn; no two
// texts of a drawing cover each other, nor a text a marker of the objective
// space, as the browser lays them out; its
// screenshot is not blank; no number of a table is broken across lines in a
// narrow window. Skipped when chromium is not installed
// (scripts/install-report-deps.sh installs it).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "report/html_report.h"
#include "report/shown_pairs.h"
#include "report/report_fixture.h"
#include "support/end_to_end.h"
#include "support/report_data.h"

namespace {

std::string chromium_binary() {
    std::string path = run_command("command -v chromium 2>/dev/null").console;
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    return path;
}

// One run of the browser with a profile of its own and every background
// service that could reach the network turned off; shared memory is not
// relied on, which a container may keep small. Standard output only.
ProgramRun run_chromium(const std::string& binary, const ScratchDir& dir, const std::string& profile,
                        const std::string& args) {
    std::string command = "timeout 120 '" + binary +
                          "' --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking"
                          " --disable-component-update --disable-sync --disable-dev-shm-usage --user-data-dir='" +
                          dir.file(profile) + "'";
    // Chromium's sandbox refuses to start as root.
    if (::geteuid() == 0) command += " --no-sandbox";
    return run_command(command + " " + args + " 2>/dev/null");
}

struct Row {
    std::string first, second, a, b;
};

// The two tables of a results file, row by row (the names hold no blanks).
void read_results(const std::string& text, std::vector<Row>& front, std::vector<Row>& final_rows) {
    std::istringstream lines(text);
    std::string line;
    std::vector<Row>* table = nullptr;
    while (std::getline(lines, line)) {
        if (line == "The nondominated results:") table = &front;
        else if (line == "The final results:") table = &final_rows;
        if (line.rfind("Loci 1", 0) == 0 || line.find(':') != std::string::npos || line.empty()) continue;
        std::istringstream fields(line);
        Row row;
        fields >> row.first >> row.second >> row.a >> row.b;
        if (table) table->push_back(row);
    }
}

// A name as the browser writes a text node back.
std::string dom_text(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

// Appended to a copy of a page: the browser measures every text of the
// drawings as it lays them out and writes each pair of boxes that overlap by
// more than half a unit, each text of the objective space over a pair's
// marker, and the number of texts measured, into the page.
const char* const OVERLAP_PROBE = R"(<script>
const lines = [];
let measured = 0;
for (const svg of document.querySelectorAll('svg.objective-space, svg.genome-view')) {
  const boxes = [...svg.querySelectorAll('text')].map(t => [t.getBoundingClientRect(), t.textContent]);
  measured += boxes.length;
  for (let i = 0; i < boxes.length; ++i)
    for (let j = i + 1; j < boxes.length; ++j) {
      const a = boxes[i][0], b = boxes[j][0];
      if (a.width == 0 || b.width == 0) continue;
      if (Math.min(a.right, b.right) - Math.max(a.left, b.left) > 0.5 &&
          Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 0.5)
        lines.push('OVERLAP [' + boxes[i][1] + '] [' + boxes[j][1] + ']');
    }
}
// No text of the objective space covers a marker of a pair.
for (const svg of document.querySelectorAll('svg.objective-space')) {
  const marks = [...svg.querySelectorAll('circle.front-point, path.sig-point')].map(m => m.getBoundingClientRect());
  for (const t of svg.querySelectorAll('text')) {
    const a = t.getBoundingClientRect();
    if (a.width == 0) continue;
    for (const b of marks)
      if (Math.min(a.right, b.right) - Math.max(a.left, b.left) > 0.5 &&
          Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 0.5) {
        lines.push('OVERLAP of a marker [' + t.textContent + ']');
        break;
      }
  }
}
lines.push('MEASURED ' + measured);
const pre = document.createElement('pre');
pre.id = 'probe';
pre.textContent = lines.join('\n');
document.body.appendChild(pre);
</script>)";

// Loads `page` (a file in `dir`) with the probe and returns what it found:
// one line per overlap, then the count line.
std::string text_overlaps(const std::string& chromium, const ScratchDir& dir, const std::string& page) {
    std::string html = dir.read(page);
    const size_t end = html.rfind("</body>");
    html.insert(end == std::string::npos ? html.size() : end, OVERLAP_PROBE);
    dir.write("probe.html", html);
    const ProgramRun dom =
        run_chromium(chromium, dir, "profile-probe", "--dump-dom 'file://" + dir.file("probe.html") + "'");
    const size_t at = dom.console.find("<pre id=\"probe\">");
    if (at == std::string::npos) return "no probe output";
    return dom.console.substr(at + 16, dom.console.find("</pre>", at) - at - 16);
}

// Appended to a copy of a page: the browser lays out every number of the
// tables (td.num, span.num) and writes each one whose text it put on more
// than one line, and the number of them measured.
const char* const WRAP_PROBE = R"(<script>
const lines = [];
let measured = 0;
for (const element of document.querySelectorAll('td.num, span.num')) {
  if (!element.textContent) continue;
  const range = document.createRange();
  range.selectNodeContents(element);
  const tops = new Set([...range.getClientRects()].filter(r => r.width > 0).map(r => Math.round(r.top)));
  ++measured;
  if (tops.size > 1) lines.push('WRAPPED [' + element.textContent + '] on ' + tops.size + ' lines');
}
lines.push('MEASURED ' + measured);
const pre = document.createElement('pre');
pre.id = 'probe';
pre.textContent = lines.join('\n');
document.body.appendChild(pre);
</script>)";

// Loads `html` with `script` appended in a window `width` pixels wide and
// returns what the script wrote into the page.
std::string probe_page(const std::string& chromium, const ScratchDir& dir, std::string html, const char* script,
                       int width) {
    const size_t end = html.rfind("</body>");
    html.insert(end == std::string::npos ? html.size() : end, script);
    dir.write("probe.html", html);
    const ProgramRun dom = run_chromium(chromium, dir, "profile-probe",
                                        "--window-size=" + std::to_string(width) + ",1200 --dump-dom 'file://" +
                                            dir.file("probe.html") + "'");
    const size_t at = dom.console.find("<pre id=\"probe\">");
    if (at == std::string::npos) return "no probe output";
    return dom.console.substr(at + 16, dom.console.find("</pre>", at) - at - 16);
}

size_t measured_texts(const std::string& probe) {
    const size_t at = probe.find("MEASURED ");
    return at == std::string::npos ? 0 : std::stoul(probe.substr(at + 9));
}

struct PageCase {
    const char* what;
    std::string data;
    std::string alpha;
    size_t min_front;  // the case must reach what it is named for
    size_t min_final;
};

TEST(ReportBrowser, EveryPageLoadsWithEveryPairAndIsNotBlank) {
    const std::string chromium = chromium_binary();
    if (chromium.empty()) GTEST_SKIP() << "chromium is not installed; scripts/install-report-deps.sh installs it";

    const PageCase cases[] = {
        {"example", read_file(std::string(EPIFRONT_SOURCE_DIR) + "/examples/example.csv"), "0.05", 4, 1},
        {"one locus", "a,class\n1,0\n2,1\n0,1\n", "0.05", 0, 0},
        {"NaN on the front, names with <, & and \"", NAN_FRONT_DATA, "4.2", 2, 1},
        {"hundreds of front loci", many_front_loci_data(300), "0.05", 301, 0},
        {"a front of 400,689 pairs", huge_front_data(633), "0.05", 400000, 0},
        {"a PLINK fileset with chromosomes", "", "0.05", 4, 1},
    };
    ScratchDir blank;
    blank.write("blank.html", "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body></body></html>\n");
    const std::string window = " --hide-scrollbars --window-size=1280,1800";
    ASSERT_EQ(run_chromium(chromium, blank, "profile", window + " --screenshot='" + blank.file("blank.png") +
                                                           "' 'file://" + blank.file("blank.html") + "'")
                  .exit_status,
              0);
    const std::string blank_png = blank.read("blank.png");
    ASSERT_FALSE(blank_png.empty());

    for (const PageCase& c : cases) {
        ScratchDir dir;
        // No table: the bundled example as a PLINK fileset with a map.
        const bool mapped = c.data.empty();
        RunCase start = RunCase(c.what).file("parameters.txt", "dim_epi 2\nalpha " + c.alpha + "\ninfile " +
                                                                   (mapped ? "study.bed" : "data.csv") +
                                                                   "\noutfile results.txt\nreport report.html\n");
        if (mapped) start.prepared([](const ScratchDir& d) { write_mapped_example(d.path(), "study"); });
        else start.file("data.csv", c.data);
        const RunOutcome run = run_case(start, dir);
        ASSERT_EQ(run.exit_status, 0) << c.what << "\n" << run.console;
        std::vector<Row> front, final_rows;
        read_results(run.results, front, final_rows);
        ASSERT_GE(front.size(), c.min_front) << c.what;
        ASSERT_GE(final_rows.size(), c.min_final) << c.what;

        const std::string page = "'file://" + dir.file("report.html") + "'";
        const ProgramRun dom = run_chromium(chromium, dir, "profile-dom", "--dump-dom " + page);
        ASSERT_EQ(dom.exit_status, 0) << c.what;
        ASSERT_NE(dom.console.find("</html>"), std::string::npos) << c.what << "\n" << dom.console.substr(0, 500);
        // The rows the page lists are those of the results file, numbered
        // as there; as many as the page shows, each a point of the drawing.
        const std::regex front_row("<tr[^>]*><td class=\"num\">([0-9]+)</td><td>([^<]*)</td><td>([^<]*)</td>"
                                   "<td class=\"num\">([^<]*)</td><td class=\"num\">([^<]*)</td>");
        const std::string table = dom.console.substr(dom.console.find("id=\"front-table\""));
        size_t rows = 0;
        for (std::sregex_iterator it(table.begin(), table.end(), front_row), end; it != end; ++it, ++rows) {
            const size_t number = std::stoul((*it)[1]);
            ASSERT_GE(number, 1u) << c.what;
            ASSERT_LE(number, front.size()) << c.what;
            const Row& r = front[number - 1];
            EXPECT_EQ((*it)[2].str(), dom_text(r.first)) << c.what << ": front row " << number;
            EXPECT_EQ((*it)[3].str(), dom_text(r.second)) << c.what << ": front row " << number;
            EXPECT_EQ((*it)[4].str(), r.a) << c.what << ": front row " << number;
            EXPECT_EQ((*it)[5].str(), r.b) << c.what << ": front row " << number;
        }
        EXPECT_EQ(rows, std::min(front.size(), MAX_SHOWN_PAIRS)) << c.what;
        for (const Row& r : final_rows) {
            const std::string cells = "<td>" + dom_text(r.first) + "</td><td>" + dom_text(r.second) +
                                      "</td><td class=\"num\">" + r.a + "</td><td class=\"num\">" + r.b + "</td>";
            EXPECT_NE(dom.console.find(cells), std::string::npos) << c.what << ": final row " << cells;
        }
        const std::regex point("<circle class=\"front-point[^\"]*\"[^>]*><title>");
        const auto points = std::distance(std::sregex_iterator(dom.console.begin(), dom.console.end(), point),
                                          std::sregex_iterator());
        EXPECT_EQ(static_cast<size_t>(points), rows) << c.what;
        EXPECT_LT(dir.read("report.html").size(), 3000000u) << c.what;
        EXPECT_EQ(dom.console.find("<svg class=\"genome-view\"") != std::string::npos, mapped) << c.what;
        const std::string probe = text_overlaps(chromium, dir, "report.html");
        EXPECT_EQ(probe.find("OVERLAP"), std::string::npos) << c.what << "\n" << probe;
        EXPECT_GT(measured_texts(probe), 5u) << c.what << "\n" << probe;
        // A name was never taken for markup.
        for (const char* element : {"<i>", "<d>", "<i ", "<d "})
            EXPECT_EQ(dom.console.find(element), std::string::npos) << c.what << ": " << element;

        ASSERT_EQ(run_chromium(chromium, dir, "profile-shot",
                               window + " --screenshot='" + dir.file("shot.png") + "' " + page)
                      .exit_status,
                  0)
            << c.what;
        const std::string png = dir.read("shot.png");
        EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n") << c.what;
        EXPECT_NE(png, blank_png) << c.what << ": the screenshot is blank";
    }
}

// A staircase of `points` front pairs named by `name`, with `cloud` other
// pairs around it and the far-off scores of fits that diverged.
ReportContent drawn_front(int points, int cloud, std::string (*name)(int)) {
    ReportContent content = small_report();
    content.front.clear();
    content.sample.clear();
    for (int k = 0; k < points; ++k)
        content.front.push_back({name(k), name(k + 1), 1000.0 + 3.0 * k, 540.0 - 40.0 * k / points, k % 7 == 3,
                                 1e-3 * (k % 13)});
    content.front.push_back({name(points), name(0), 1001.0, NAN, false, 0.5});
    content.front.push_back({name(points + 1), name(1), 1500.0, 80000.0, false, 0.7});
    for (int k = 0; k < cloud; ++k)
        content.sample.push_back({1000.0 + 3.0 * points * (k % 101) / 100.0, 520.0 + (k * 37 % 40)});
    for (int k = 0; k < 50; ++k) content.sample.push_back({1100.0 + k, k % 5 ? 1e5 + k : INFINITY});
    content.run.null_aic = 548.0;
    content.run.pairs_scored = 1000000;
    return content;
}

std::string rs_name(int k) { return "rs" + std::to_string(7000000 + 131 * k); }
std::string markup_name(int k) { return k % 2 ? "<b>&x\"" + std::to_string(k) : "WM\u4f4d\u70b9" + std::to_string(k); }

TEST(ReportBrowser, DrawingsOfFarOffScoresAndUnusualNamesKeepTheirTextsApart) {
    const std::string chromium = chromium_binary();
    if (chromium.empty()) GTEST_SKIP() << "chromium is not installed; scripts/install-report-deps.sh installs it";
    struct Case {
        const char* what;
        ReportContent content;
    };
    const Case cases[] = {
        {"a few points, far-off AICs", drawn_front(6, 400, rs_name)},
        {"a crowded staircase", drawn_front(3000, 20000, rs_name)},
        {"names with markup and wide characters", drawn_front(40, 1000, markup_name)},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.write("report.html", render_report(c.content));
        const std::string probe = text_overlaps(chromium, dir, "report.html");
        EXPECT_EQ(probe.find("OVERLAP"), std::string::npos) << c.what << "\n" << probe;
        // The labels, the line of no association and the bands were there
        // to be measured.
        EXPECT_GT(measured_texts(probe), 20u) << c.what << "\n" << probe;
        const ProgramRun dom =
            run_chromium(chromium, dir, "profile-dom", "--dump-dom 'file://" + dir.file("report.html") + "'");
        EXPECT_EQ(dom.console.find("<b>"), std::string::npos) << c.what;
        EXPECT_NE(dom.console.find("no association (intercept only)"), std::string::npos) << c.what;
    }
}

// A narrow window squeezes the front table of 19 columns: its numbers, and
// those of the run's facts, keep to one line each. The same page without the
// rule that keeps them whole breaks some, so the probe sees a break.
TEST(ReportBrowser, NumbersOfTheTablesKeepToOneLineInANarrowWindow) {
    const std::string chromium = chromium_binary();
    if (chromium.empty()) GTEST_SKIP() << "chromium is not installed; scripts/install-report-deps.sh installs it";
    ScratchDir dir;
    const std::string page = render_report(report_with_exponent_numbers());
    const std::string probe = probe_page(chromium, dir, page, WRAP_PROBE, 420);
    EXPECT_EQ(probe.find("WRAPPED"), std::string::npos) << probe;
    EXPECT_GT(measured_texts(probe), 40u) << probe;

    const std::string rule = "td.num, span.num { white-space: nowrap; }";
    ASSERT_NE(page.find(rule), std::string::npos);
    std::string unruled = page;
    unruled.erase(unruled.find(rule), rule.size());
    EXPECT_NE(probe_page(chromium, dir, unruled, WRAP_PROBE, 420).find("WRAPPED"), std::string::npos);
}

}  // namespace
