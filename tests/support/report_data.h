#pragma once
// Data sets whose reports show the edge cases of the drawing.

#include <sstream>
#include <string>
#include <vector>

#include "common/plink_writer.h"
#include "support/run_program.h"

// Four loci and six samples whose pair (b&c, q"r) has a NaN AIC (the fit
// diverges) and so is on the front with (b&c, <d>); every name holds a
// character that means something in HTML.
inline const std::string NAN_FRONT_DATA =
    "x<i>,b&c,q\"r,<d>,class\n"
    "2,2,2,2,1\n"
    "0,2,1,1,0\n"
    "0,1,1,1,1\n"
    "0,0,1,0,1\n"
    "0,1,1,2,0\n"
    "0,2,2,2,1\n";

// The same six samples with the third locus repeated `copies` times: every
// pair (b, cK) has a NaN AIC, so the front has `copies` + 1 pairs over
// `copies` + 2 loci.
inline std::string many_front_loci_data(int copies) {
    const char* rows[] = {"2,2,2,2,1", "0,2,1,1,0", "0,1,1,1,1", "0,0,1,0,1", "0,1,1,2,0", "0,2,2,2,1"};
    std::string text = "a,b";
    for (int k = 0; k < copies; ++k) text += ",c" + std::to_string(k);
    text += ",d,class\n";
    for (const char* row : rows) {
        const std::string r = row;
        text += r.substr(0, 3);
        for (int k = 0; k < copies; ++k) text += "," + r.substr(4, 1);
        text += r.substr(5) + "\n";
    }
    return text;
}

// The same six samples with the second locus repeated `copies` times and
// then the third: every pair of one of each has a NaN AIC, so the front
// holds at least copies * copies pairs.
inline std::string huge_front_data(int copies) {
    const char* rows[] = {"2,2,2,2,1", "0,2,1,1,0", "0,1,1,1,1", "0,0,1,0,1", "0,1,1,2,0", "0,2,2,2,1"};
    std::string text;
    for (int k = 0; k < copies; ++k) text += "b" + std::to_string(k) + ",";
    for (int k = 0; k < copies; ++k) text += "c" + std::to_string(k) + ",";
    text += "class\n";
    for (const char* row : rows) {
        const std::string r = row;
        for (int k = 0; k < copies; ++k) text += r.substr(2, 2);
        for (int k = 0; k < copies; ++k) text += r.substr(4, 2);
        text += r.substr(8) + "\n";
    }
    return text;
}

// The bundled example as a PLINK fileset `stem`.bed/.bim/.fam in `dir`, its
// 100 loci in order on five chromosomes ("1" to "4" and "X"), 20 to each, at
// increasing positions: a data set whose report has a genome view.
inline void write_mapped_example(const std::string& dir, const std::string& stem) {
    std::istringstream lines(read_file(std::string(EPIFRONT_SOURCE_DIR) + "/examples/example.csv"));
    std::string line;
    std::getline(lines, line);
    std::vector<std::string> names;
    for (size_t at = 0, end; (end = line.find(',', at)) != std::string::npos; at = end + 1)
        names.push_back(line.substr(at, end - at));
    std::vector<std::vector<int>> codes;
    std::vector<int> classes;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        std::vector<int> row;
        for (size_t at = 0; at < line.size(); at += 2) row.push_back(line[at] - '0');
        classes.push_back(row.back());
        row.pop_back();
        codes.push_back(row);
    }
    const int loci = static_cast<int>(names.size()), samples = static_cast<int>(classes.size());
    write_plink_bed(dir + "/" + stem + ".bed", loci, samples,
                    [&](int locus, int sample) { return codes[static_cast<size_t>(sample)][static_cast<size_t>(locus)]; });
    std::string bim;
    for (int k = 0; k < loci; ++k)
        bim += std::string(k / 20 == 4 ? "X" : std::to_string(k / 20 + 1)) + "\t" + names[static_cast<size_t>(k)] +
               "\t0\t" + std::to_string(1000000 + 150000 * (k % 20) + 977 * k) + "\tA\tG\n";
    write_text_file(dir + "/" + stem + ".bim", bim);
    write_text_file(dir + "/" + stem + ".fam", plink_fam_text(classes));
}
