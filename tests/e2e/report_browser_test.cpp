// The report in a real browser: headless Chromium loads each page, its DOM
// holds every row of both tables of the results file, escaped as it should
// be, and every front pair is drawn; its screenshot is not blank. Skipped
// when chromium is not installed (scripts/install-report-deps.sh installs it).
#include <gtest/gtest.h>

#include <unistd.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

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
        const RunOutcome run = run_case(RunCase(c.what)
                                            .file("data.csv", c.data)
                                            .file("parameters.txt", "dim_epi 2\nalpha " + c.alpha +
                                                                        "\ninfile data.csv\noutfile results.txt\n"
                                                                        "report report.html\n"),
                                        dir);
        ASSERT_EQ(run.exit_status, 0) << c.what << "\n" << run.console;
        std::vector<Row> front, final_rows;
        read_results(run.results, front, final_rows);
        ASSERT_GE(front.size(), c.min_front) << c.what;
        ASSERT_GE(final_rows.size(), c.min_final) << c.what;

        const std::string page = "'file://" + dir.file("report.html") + "'";
        const ProgramRun dom = run_chromium(chromium, dir, "profile-dom", "--dump-dom " + page);
        ASSERT_EQ(dom.exit_status, 0) << c.what;
        ASSERT_NE(dom.console.find("</html>"), std::string::npos) << c.what << "\n" << dom.console.substr(0, 500);
        for (size_t k = 0; k < front.size(); ++k) {
            const Row& r = front[k];
            const std::string cells = "<td class=\"num\">" + std::to_string(k + 1) + "</td><td>" + dom_text(r.first) +
                                      "</td><td>" + dom_text(r.second) + "</td><td class=\"num\">" + r.a +
                                      "</td><td class=\"num\">" + r.b + "</td>";
            EXPECT_NE(dom.console.find(cells), std::string::npos) << c.what << ": front row " << cells;
        }
        for (const Row& r : final_rows) {
            const std::string cells = "<td>" + dom_text(r.first) + "</td><td>" + dom_text(r.second) +
                                      "</td><td class=\"num\">" + r.a + "</td><td class=\"num\">" + r.b + "</td>";
            EXPECT_NE(dom.console.find(cells), std::string::npos) << c.what << ": final row " << cells;
        }
        // Every front pair is a point of the drawing, with its names.
        const std::regex point("<circle class=\"front-point[^\"]*\"[^>]*><title>");
        const auto points = std::distance(std::sregex_iterator(dom.console.begin(), dom.console.end(), point),
                                          std::sregex_iterator());
        EXPECT_EQ(static_cast<size_t>(points), front.size()) << c.what;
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

}  // namespace
