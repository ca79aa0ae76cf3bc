// Whole runs on the readers' edges: file names in upper case, a PLINK 2
// phenotype header and a byte-order mark, files that are not text, names
// that would cut the results file's rows, and VCF IDs with double quotes,
// whose table for programs R's read.delim and pandas must read back exactly.
// A refused run names the file and leaves an earlier results file as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/plink_writer.h"
#include "support/end_to_end.h"
#include "support/vcf_writer.h"

namespace {

GenotypeTable small_table() {
    GenotypeTable table;
    for (int c = 0; c < 5; ++c) table.names.push_back("rs" + std::to_string(c + 1));
    for (int s = 0; s < 40; ++s) {
        table.classes.push_back(s % 2);
        table.codes.push_back({s % 3, (s / 2) % 3, (s * 7) % 3, (s % 5) % 3, s % 4 == 0 ? 3 : (s / 3) % 3});
    }
    return table;
}

std::string settings(const std::string& infile, const std::string& extra = "") {
    return "alpha 0.05\ninfile " + infile + "\noutfile results.txt\nthreads 2\n" + extra;
}

// The same data, spelt in ways that must read alike.
TEST(ReaderEdges, UpperCaseEndingsAndPhenotypeHeadersReadAlike) {
    const GenotypeTable table = small_table();
    const RunOutcome expected = run_case(RunCase("the VCF as it is usually spelt")
                                             .file("data.vcf", vcf_text(table))
                                             .file("p.txt", phenotype_text(table.classes))
                                             .file("parameters.txt", settings("data.vcf", "phenotypes p.txt\n")));
    ASSERT_NE(expected.results.find("The final results:"), std::string::npos);

    std::string pheno_body = phenotype_text(table.classes);
    pheno_body = pheno_body.substr(pheno_body.find('\n') + 1);
    const auto alike = [&](const std::string& what, const std::string& data_name, const std::string& phenotypes) {
        return RunCase(what)
            .file(data_name, vcf_text(table))
            .file("p.txt", phenotypes)
            .file("parameters.txt", settings(data_name, "phenotypes p.txt\n"))
            .masking_input_echo()
            .console_is(masked_console(expected.console, true))
            .leaves("results.txt", expected.results);
    };
    std::vector<RunCase> cases = {
        alike("upper-case .VCF", "DATA.VCF", phenotype_text(table.classes)),
        alike("PLINK 2 header", "data.vcf", "#FID\tIID\tPHENO1\n" + pheno_body),
        alike("byte-order mark", "data.vcf", "\xEF\xBB\xBF" "FID IID PHENO\r\n" + pheno_body),
        alike("byte-order mark, no header", "data.vcf", "\xEF\xBB\xBF" + pheno_body),
    };
    // A fileset in upper case, its companions in upper case beside it, reads
    // as the CSV table of the same data.
    const RunOutcome csv = run_case(RunCase("the CSV table")
                                        .file("data.csv", genotype_csv_text(table))
                                        .file("parameters.txt", settings("data.csv")));
    cases.push_back(RunCase("upper-case fileset")
                        .prepared([table](const ScratchDir& d) {
                            write_plink_fileset(d.file("tmp"), table);
                            for (const char* ext : {"bed", "bim", "fam"}) {
                                std::string upper = ext;
                                for (char& ch : upper) ch = static_cast<char>(ch - 'a' + 'A');
                                ASSERT_EQ(std::rename(d.file(std::string("tmp.") + ext).c_str(),
                                                      d.file("STUDY." + upper).c_str()),
                                          0);
                            }
                        })
                        .file("parameters.txt", settings("STUDY.BED"))
                        .leaves("results.txt", csv.results));
    run_cases(cases);
}

// Each refusal: its one line after the loading banner, exit status 1, and the
// earlier results file untouched.
TEST(ReaderEdges, RefusesWhatIsNotTextOrCutsTheRowsAndKeepsTheEarlierResults) {
    const GenotypeTable table = small_table();
    std::string vcf = vcf_text(table);
    const auto refused = [&](const std::string& what, const std::string& data_name, const std::string& data,
                             const std::string& extra, const std::string& line) {
        return RunCase(what)
            .file(data_name, data)
            .file("p.txt", phenotype_text(table.classes))
            .file("results.txt", EARLIER)
            .file("parameters.txt", settings(data_name, extra))
            .exits(1)
            .console_ends(READING + line + "\n")
            .leaves("results.txt", EARLIER);
    };
    run_cases({
        refused("CSV of NUL bytes", "data.csv", std::string(200, '\0'), "",
                "Malformed data file \"data.csv\": line 1: not a text file (a NUL byte in the header line)"),
        refused("gzip-compressed CSV", "data.csv", std::string("\x1f\x8b\x08\0\0\0\0\0\0\x03rs1,class\n", 20), "",
                "Malformed data file \"data.csv\": line 1: not a text file (a NUL byte in the header line)"),
        refused("VCF of NUL bytes", "data.vcf", std::string(200, '\0'), "phenotypes p.txt\n",
                "Malformed VCF file \"data.vcf\": not a text file, nor BGZF or gzip-compressed VCF, nor BCF"),
        refused("tab in a CSV name", "data.csv", "rs1,rs\t2,class\n0,1,1\n1,0,0\n", "",
                "Malformed data file \"data.csv\": line 1, field 2: locus name \"rs\\x092\" holds a tab; locus "
                "names may not hold tabs or line breaks"),
        refused("POS -5", "data.vcf", vcf.replace(vcf.find("\t100\t"), 5, "\t-5\t"), "phenotypes p.txt\n",
                "Malformed VCF file \"data.vcf\": line 5: POS below 1 (positions count from 1)"),
    });
}

// What R's read.delim and pandas make of the table for programs when locus
// names hold double quotes: the names exactly, in every row. Each reader is
// run when it is installed.
TEST(ReaderEdges, NamesWithDoubleQuotesReadBackFromTheTableForPrograms) {
    GenotypeTable table = small_table();
    table.names = {"rs\"1", "\"q\"", "plain", "a\"\"b", "\""};
    ScratchDir dir;
    const RunOutcome run = run_case(RunCase("names with double quotes")
                                        .file("data.vcf", vcf_text(table))
                                        .file("p.txt", phenotype_text(table.classes))
                                        .file("parameters.txt", settings("data.vcf", "phenotypes p.txt\nalpha 1\ntsv t.tsv\n"))
                                        .file_has("t.tsv", "\"\""),
                                    dir);
    ASSERT_EQ(run.exit_status, 0);
    const std::string tsv = dir.read("t.tsv");

    std::vector<std::string> read_back;  // files of "first|second" lines
    if (run_command("command -v Rscript >/dev/null && echo yes").console == "yes\n") {
        const ProgramRun r = run_command(
            "cd " + dir.path() + " && Rscript -e 't <- read.delim(\"t.tsv\", stringsAsFactors = FALSE); "
            "writeLines(paste(t$locus1, t$locus2, sep = \"|\"), \"names_r.txt\")' 2>&1");
        ASSERT_TRUE(dir.exists("names_r.txt")) << r.console;
        read_back.push_back("names_r.txt");
    }
    // The system's python, where Debian's pandas is, before any other.
    std::string python;
    for (const char* candidate : {"/usr/bin/python3", "python3"})
        if (python.empty() &&
            run_command(std::string(candidate) + " -c 'import pandas' 2>/dev/null && echo yes").console == "yes\n")
            python = candidate;
    if (!python.empty()) {
        const ProgramRun py = run_command(
            "cd " + dir.path() + " && " + python + " -c \"import pandas as pd; t = pd.read_csv('t.tsv', sep='\\t', "
            "keep_default_na=False); open('names_py.txt', 'w').write(''.join(a + '|' + b + '\\n' for a, b in "
            "zip(t.locus1, t.locus2)))\" 2>&1");
        ASSERT_TRUE(dir.exists("names_py.txt")) << py.console;
        read_back.push_back("names_py.txt");
    }
    if (read_back.empty()) GTEST_SKIP() << "neither R nor pandas is installed";
    // Every row must give two of the names, whole: a cut or merged field
    // gives a name that is none of them, a lost row a shorter list.
    const size_t rows = static_cast<size_t>(std::count(tsv.begin(), tsv.end(), '\n')) - 1;
    for (const std::string& name : read_back) {
        const std::string got = dir.read(name);
        EXPECT_EQ(static_cast<size_t>(std::count(got.begin(), got.end(), '\n')), rows) << name << "\n" << got;
        for (size_t at = 0; at < got.size();) {
            const size_t end = got.find('\n', at);
            const std::string line = got.substr(at, end - at);
            at = end + 1;
            const size_t bar = line.find('|');
            ASSERT_NE(bar, std::string::npos) << line;
            const auto known = [&](const std::string& text) {
                return std::find(table.names.begin(), table.names.end(), text) != table.names.end();
            };
            EXPECT_TRUE(known(line.substr(0, bar)) && known(line.substr(bar + 1))) << name << ": " << line;
        }
    }
}

}  // namespace
