// Settings that the run refuses or notes, through the program: filter values
// refused before anything is loaded (an earlier results file untouched), the
// reason of every early end on standard error too, and a filter that leaves
// no pair.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/end_to_end.h"

namespace {

// Minor-allele frequencies 3/12 (a), 1/12 (b) and 6/12 (c).
const std::string DATA = "a,b,c,class\n0,0,2,1\n0,1,0,0\n0,0,1,1\n0,0,0,0\n1,0,1,1\n2,0,2,0\n";
// Planted as results.txt before a run and compared afterwards with leaves(), so a run that
// truncated, replaced or removed the file before refusing would be caught. The text is unlike any
// results table, so it can't be mistaken for new output.
const std::string EARLIER = "an earlier results file\n";

TEST(SettingRefusals, AFilterValueIsRefusedBeforeLoading) {
    // One bad setting and the refusal it must give. Both strings are held without a line end; the
    // loop adds it, since the same text is matched against two streams.
    struct Case {
        std::string line, last_line;
    };
    // Two kinds of refusal are covered. A value that reads as a number but lies out of range is
    // quoted bare with its bounds, as 0.6 against 0 to 0.5. Text that is not a plain decimal, such
    // as nan or 0,05 with a decimal comma, is put in quotes and answered with an example of what
    // to write. The negative thread count is a third wording, which also explains what 0 means.
    const Case cases[] = {
        {"maf 0.6",
         "The maf value 0.6 on line 4 of parameters.txt is outside 0 to 0.5: a minor-allele frequency is at most 0.5"},
        {"geno 1.5",
         "The geno value 1.5 on line 4 of parameters.txt is outside 0 to 1: a share of missing calls is at most 1"},
        {"geno nan", "The geno value \"nan\" on line 4 of parameters.txt is not a plain decimal number: write one "
                     "such as geno 0.1"},
        {"maf 0,05", "The maf value \"0,05\" on line 4 of parameters.txt is not a plain decimal number: write one "
                     "such as maf 0.05"},
        {"threads -1", "The threads value -1 on line 4 of parameters.txt is negative: write threads 0 for every "
                       "hardware thread, or a number of threads"},
    };
    std::vector<RunCase> table;
    // The newline in front of the expected console ending pins the message to a line of its own,
    // after whatever was printed earlier. Standard error is compared whole, so it must hold the
    // message and nothing else.
    for (const Case& c : cases)
        // The data file does not exist: the refusal comes before loading.
        table.push_back(RunCase(c.line)
                            .file("parameters.txt", "alpha 0.05\ninfile missing.csv\noutfile results.txt\n" + c.line +
                                                        "\n")
                            .file("results.txt", EARLIER)
                            .exits(1)
                            .console_ends("\n" + c.last_line + "\n")
                            .errors_is(c.last_line + "\n")
                            .leaves("results.txt", EARLIER));
    run_cases(table);
}

// The reason of an early end goes to standard output and to standard error. When both lead to the
// same file, writing it twice would show the reader the same line twice, so the program must then
// print it once. The first case is the control: with separate streams, each has to carry the line.
TEST(SettingRefusals, TheReasonOfAnEarlyEndShowsOnceWhereBothStreamsAreOneFile) {
    // Copied into the lambda below by its capture, so the check holds its own text whenever the
    // case is run.
    const std::string line = "Cannot open the data file \"missing.csv\"";
    run_cases({
        RunCase("standard output to a file")
            .file("parameters.txt", "alpha 0.05\ninfile missing.csv\noutfile results.txt\n")
            .exits(1)
            .console_ends("\n" + line + "\n")
            .errors_is(line + "\n"),
        RunCase("both streams to one file")
            .file("parameters.txt", "alpha 0.05\ninfile missing.csv\noutfile results.txt\n")
            .merging_errors_into_console()
            .exits(1)
            .console_ends("\n" + line + "\n")
            .checked_also([line](const RunOutcome& run, const ScratchDir&) {
                // The first and the last occurrence are at the same position only if the line
                // appears once. The two searches would also agree if it were absent, which the
                // console_ends expectation of this case rules out.
                EXPECT_EQ(run.console.find(line), run.console.rfind(line)) << run.console;
            }),
        // The refusal of another order ends with exit status 0, its line
        // after an empty one.
        RunCase("dim_epi 3")
            .file("parameters.txt", "dim_epi 3\nalpha 0.05\ninfile data.csv\noutfile results.txt\n")
            .file("data.csv", DATA)
            .exits(0)
            .errors_is("Sorry...this version is only for 2-loci epistasis\n"),
    });
}

// Every message names the line of the parameter file that --params names,
// or the flag, that gave the value, and says what to write in the same
// words: a line for a run from a file, a flag for a run from flags.
TEST(SettingRefusals, MessagesNameTheFileOrTheFlagTheValueCameFrom) {
    const std::string base = "alpha 0.05\ninfile data.csv\noutfile results.txt\n";
    struct Case {
        // args is the command line and study the content of study.txt, the file that --params
        // names. The flag-only cases leave study empty.
        std::string what, args, study, last_line;
    };
    // The pairs to compare are the same fault given by a line and by a flag: the first must be
    // answered with a line to write, the second with a flag. Where both set a key, the flag wins,
    // so a valid aic_missing line in study.txt doesn't hide the bad --aic_missing, and the message
    // names the flag. The path cases show how names are built: --bfile adds .bed, so study.bed is
    // looked for as study.bed.bed, and --out nodir/x becomes nodir/x.results.txt.
    const Case cases[] = {
        {"a written check, --params", "--params study.txt", base + "maf 0.6\n",
         "The maf value 0.6 on line 4 of study.txt is outside 0 to 0.5: a minor-allele frequency is at most 0.5"},
        {"a read check, --params", "--params study.txt", base + "aic_nan DROP\n",
         "Unknown aic_nan value \"DROP\" on line 4 of study.txt: write aic_nan keep or aic_nan drop"},
        {"a read check over a flag, --params", "--params study.txt --alpha 0.01", "aic_missing dorp\n" + base,
         "Unknown aic_missing value \"dorp\" on line 1 of study.txt: write aic_missing keep or aic_missing drop"},
        {"a read check, a flag", "--infile data.csv --outfile results.txt --alpha 0.05 --aic_nan DROP", "",
         "Unknown aic_nan value \"DROP\" on the command line (--aic_nan): write --aic_nan keep or --aic_nan drop"},
        {"a flag over a line", "--params study.txt --aic_missing dorp", base + "aic_missing drop\n",
         "Unknown aic_missing value \"dorp\" on the command line (--aic_missing): write --aic_missing keep or "
         "--aic_missing drop"},
        {"firth, a flag", "--infile data.csv --out run --alpha 0.05 --firth maybe", "",
         "Unknown firth value \"maybe\" on the command line (--firth): write --firth fallback, --firth always or "
         "--firth no"},
        {"an empty --params file", "--params study.txt", "",
         "No data file is named: give it with the line \"infile PATH\" in study.txt"},
        {"--params without an outfile line", "--params study.txt", "alpha 0.05\ninfile data.csv\n",
         "No results file is named: give it with the line \"outfile PATH\" in study.txt"},
        {"flags without a data file", "--alpha 0.05 --outfile results.txt", "",
         "No data file is named: give it with --bfile PREFIX, --vcf FILE, --bcf FILE or --infile FILE"},
        {"flags without a results file", "--alpha 0.05 --infile data.csv", "",
         "No results file is named: give it with --out PREFIX or --outfile FILE"},
        {"--vcf without --pheno", "--vcf calls.vcf --alpha 0.05 --out run", "",
         "The data file \"calls.vcf\" is a VCF or BCF file: name its case/control phenotype file with --pheno FILE"},
        {"a vcf line without a phenotypes line", "--params study.txt", "alpha 0.05\ninfile calls.vcf\noutfile r.txt\n",
         "The data file \"calls.vcf\" is a VCF or BCF file: name its case/control phenotype file with the line "
         "\"phenotypes PATH\" in study.txt"},
        {"--bfile with the .bed", "--bfile study.bed --alpha 0.05 --out run", "",
         "Cannot open the data file \"study.bed.bed\": --bfile takes the fileset's name without an extension; write "
         "--bfile study"},
        {"--bfile with the .fam", "--bfile study.fam --alpha 0.05 --out run", "",
         "Cannot open the data file \"study.fam.bed\": --bfile takes the fileset's name without an extension; write "
         "--bfile study"},
        {"--out in a missing folder", "--infile data.csv --alpha 0.05 --out nodir/x", "",
         "Cannot write the results file \"nodir/x.results.txt\": the folder \"nodir\" does not exist"},
        {"--outfile in a missing folder, --params", "--params study.txt --outfile no/such/r.txt", base,
         "Cannot write the results file \"no/such/r.txt\": the folder \"no/such\" does not exist"},
    };
    std::vector<RunCase> table;
    for (const Case& c : cases) {
        // A named object rather than one chain, because study.txt is added only for some cases;
        // file() changes the object it is called on.
        RunCase run(c.what);
        // Testing args as well as study matters for the empty --params file: study.txt must then
        // exist with no content, so that the run gets as far as finding no data file named.
        // Without it, the case would meet a missing parameter file instead.
        if (!c.study.empty() || c.args.find("--params") != std::string::npos) run.file("study.txt", c.study);
        // Not read: flags are the whole run, and --params names its file.
        table.push_back(run.file("parameters.txt", "alpha 0.5\ninfile other.csv\noutfile results.txt\n")
                            .file("data.csv", DATA)
                            .file("results.txt", EARLIER)
                            .arguments(c.args)
                            .exits(1)
                            .console_ends(c.last_line + "\n")
                            .console_lacks("parameters.txt")
                            .console_lacks("Cannot write the results file \"\"")
                            .errors_ends(c.last_line + "\n")
                            .errors_lacks("parameters.txt")
                            .leaves("results.txt", EARLIER));
    }
    run_cases(table);
}

// The method's run (no argument) keeps its own words for the same cases.
TEST(SettingRefusals, TheRunWithoutArgumentsKeepsItsWords) {
    // The counterparts above say more: that no results file is named, which folder does not exist,
    // or on which line the bad aic_nan value stands. Here the wording is shorter and must stay so,
    // which means a change to the shared messages has to keep the two kinds of run apart.
    run_cases({
        RunCase("no outfile line")
            .file("parameters.txt", "alpha 0.05\ninfile data.csv\n")
            .file("data.csv", DATA)
            .exits(1)
            .console_ends("\nCannot write the results file \"\"\n"),
        RunCase("a results folder that does not exist")
            .file("parameters.txt", "alpha 0.05\ninfile data.csv\noutfile no/such/r.txt\n")
            .file("data.csv", DATA)
            .exits(1)
            .console_ends("\nCannot write the results file \"no/such/r.txt\"\n"),
        RunCase("an unknown aic_nan value")
            .file("parameters.txt", "alpha 0.05\ninfile data.csv\noutfile r.txt\naic_nan DROP\n")
            .file("data.csv", DATA)
            .exits(1)
            .console_ends("\nUnknown aic_nan value \"DROP\" in parameters.txt: write aic_nan keep or aic_nan drop\n"),
    });
}

// alpha 0 screens nothing: a run that does not set it hears so, with what
// to set in its own words.
TEST(SettingRefusals, ARunWithoutAlphaIsToldNothingIsScreened) {
    // The part common to all three ways of starting a run; each case adds the advice that fits its
    // own, a line for a named file or a flag.
    const std::string said = "Note: alpha is not set, so nothing is screened: alpha 0 passes no pair and the final "
                             "results stay empty; for the usual significance level, ";
    // What counts is whether alpha was given, not its value: --alpha 0 screens nothing either, yet
    // brings no note.
    run_cases({
        RunCase("no argument")
            .file("parameters.txt", "infile data.csv\noutfile results.txt\n")
            .file("data.csv", DATA)
            .notes({said + "add the line \"alpha 0.05\" to parameters.txt"}),
        RunCase("--params")
            .file("study.txt", "infile data.csv\noutfile results.txt\n")
            .file("data.csv", DATA)
            .arguments("--params study.txt")
            .notes({said + "add the line \"alpha 0.05\" to study.txt"}),
        RunCase("flags")
            .file("data.csv", DATA)
            .arguments("--infile data.csv --out run")
            .notes({said + "add --alpha 0.05"}),
        // Set, to 0 or to anything, it is what the user asked for.
        RunCase("alpha 0 set")
            .file("data.csv", DATA)
            .arguments("--infile data.csv --out run --alpha 0")
            .notes({}),
        // Its missing parameters.txt is what the run without arguments says.
        RunCase("no argument and no parameters.txt")
            .exits(1)
            .console_starts("Cannot open the parameter file \"parameters.txt\"\n")
            .notes({}),
        RunCase("alpha set on a line")
            .file("parameters.txt", "alpha 0.05\ninfile data.csv\noutfile results.txt\n")
            .file("data.csv", DATA)
            .notes({}),
    });
}

TEST(SettingRefusals, NotesOnLinesThatSetNothingAndOnFiltersThatLeaveNoPair) {
    // The unknown and the indented key are ignored with a note each, and the run goes on. The list
    // of keys is spelled out in two cases, so a new key has to be added to both, in the program's
    // order. In the last case the frequencies are 0.25 for a, about 0.083 for b and 0.5 for c: maf
    // 0.5 keeps a locus that equals the bound, so c alone remains, and one locus forms no pair.
    run_cases({
        RunCase("misspelt and indented keys")
            .file("parameters.txt", "alpha 0.05\ninfile data.csv\noutfile results.txt\nmaff 0.05\n  geno 0.1\n")
            .file("data.csv", DATA)
            .same_as_oracle()
            .notes({"Note: line 4 of parameters.txt, \"maff 0.05\", sets nothing: did you mean maf? The keys are "
                    "dim_epi, alpha, infile, outfile, threads, tsv, aic_missing, progress, checkpoint, phenotypes, "
                    "maf, geno, report, aic_nan, log, firth, mpi_silence, extract, exclude, chr, set_a, set_b, gap, covariates, covariate_names, failed_fits and interaction_alpha",
                    "Note: line 5 of parameters.txt, \"  geno 0.1\", sets nothing: a key must start its line; write "
                    "\"geno 0.1\""}),
        RunCase("a misspelt key in the file --params names")
            .file("study.txt", "alpha 0.05\ninfile data.csv\noutfile results.txt\nmaff 0.05\n")
            .file("data.csv", DATA)
            .arguments("--params study.txt")
            .notes({"Note: line 4 of study.txt, \"maff 0.05\", sets nothing: did you mean maf? The keys are "
                    "dim_epi, alpha, infile, outfile, threads, tsv, aic_missing, progress, checkpoint, phenotypes, "
                    "maf, geno, report, aic_nan, log, firth, mpi_silence, extract, exclude, chr, set_a, set_b, gap, covariates, "
                    "covariate_names, failed_fits and interaction_alpha"}),
        // A data path from a flag is told the flag that reads a fileset.
        RunCase("--infile names the .bim")
            .file("study.bim", "1,rs1,0,100,A,G\n")
            .arguments("--infile study.bim --alpha 0.05 --out run")
            .notes({"Note: --infile \"study.bim\" is part of a PLINK fileset but is read as a comma-separated "
                    "table; write --bfile study to read the fileset"}),
        RunCase("--infile names the fileset's stem")
            .file("study.bed", "x")
            .arguments("--infile study --alpha 0.05 --out run")
            .exits(1)
            .notes({"Note: --infile \"study\" is read as a comma-separated table, but \"study.bed\" exists; write "
                    "--bfile study to read the PLINK fileset"}),
        RunCase("maf 0.5 keeps one locus")
            .file("parameters.txt", "alpha 0.05\ninfile data.csv\noutfile results.txt\nmaf 0.5\n")
            .file("data.csv", DATA)
            .errors_has("Note: the filters (maf 0.5) keep 1 of the 3 loci, so there is no pair to scan and both "
                        "tables stay empty\n"),
    });
}

}  // namespace
