/*
 * Looks for settings and data that are accepted but probably not meant, and returns a line of
 * advice for each finding. The functions share no state and can be called separately: two judge
 * the settings, one needs the loaded data, and one compares thread counts. Where a remedy can be
 * given as a flag or as a line of the parameter file, the record of where settings came from picks
 * the wording. The disk is consulted only through the callback that the caller passes in.
 */
#include "run/notes/run_notes.h"

#include <cmath>
#include <sstream>

#include "run/settings/setting_checks.h"

#include "base/text.h"
#include "run/settings/settings_table.h"

namespace {

// A plain pointer, so one operand of the first `+` has to be a std::string; that is why literals
// after it are wrapped.
const char* const NOTE = "Note: ";

// The path without its last extension: "study.bim" -> "study".
std::string stem(const std::string& path) { return path.substr(0, path.size() - 4); }

}  // namespace

// Collects the notes in a fixed order: the two alphas, paths, missing keys, near-miss keys, then
// the data path. The checks are independent, so one run can get several notes. `file_exists` is
// asked at most once, for a data path that ends in none of the fileset's extensions.
std::vector<std::string> settings_notes(const Parameters& params, const ParameterFileContent& facts,
                                        const std::function<bool(const std::string&)>& file_exists,
                                        const SettingPlaces& places) {
    std::vector<std::string> notes;
    // Exactly 1 passes without a note.
    if (params.alpha > 1) {
        std::ostringstream line;
        line << NOTE << "alpha is " << params.alpha
             << ", above 1: a number is read from its first digit, so \".05\" reads as 5; write 0.05";
        notes.push_back(line.str());
    }
    // An unset interaction_alpha gets no note, while a 0 that was written does, because it asks
    // for a screen that can pass nothing.
    if (params.interaction_alpha && *params.interaction_alpha > 1) {
        std::ostringstream line;
        line << NOTE << "interaction_alpha is " << *params.interaction_alpha
             << ", above 1: a number is read from its first digit, so \".05\" reads as 5; write 0.05";
        notes.push_back(line.str());
    } else if (params.interaction_alpha && *params.interaction_alpha == 0) {
        notes.push_back(NOTE + std::string("interaction_alpha is 0, so the interaction screen passes no pair; "
                                           "for the usual level, write 0.05"));
    }
    // `path` is a reference into `params`, so the table copies no path and is valid only as long
    // as `params` is.
    const struct {
        const char* key;
        const std::string& path;
        const char* example;
    } paths[] = {{"infile", params.infile, "data.csv"}, {"outfile", params.outfile, "results.txt"},
                 {"tsv", params.tsv, "results.tsv"}, {"report", params.report, "report.html"}};
    // With "infile = data.csv" the path read is "= data.csv", so its first character gives the
    // mistake away. The emptiness test has to come first, as an unset path has no first character
    // to look at.
    for (const auto& p : paths)
        if (!p.path.empty() && p.path[0] == '=')
            notes.push_back(NOTE + std::string("the ") + p.key + " path " + quoted(p.path) +
                            " begins with \"=\": a path is read from the first character after the key and its "
                            "blanks, so write \"" + p.key + " " + p.example + "\", not \"" + p.key + " = " +
                            p.example + "\"");
    // A file that was not opened has no lines to search, and both keys would be reported as absent
    // from it.
    if (facts.opened) {
        const struct {
            bool present;
            const char* key;
            const char* what;
        } keys[] = {{facts.infile_line, "infile", "the data file"}, {facts.outfile_line, "outfile", "the results file"}};
        for (const auto& k : keys)
            if (!k.present)
                notes.push_back(NOTE + facts.path + " has no line starting with \"" + k.key + "\" (" +
                                k.what + "); the keys are " + key_list() +
                                ", in lower case, each at the start of its line");
    }
    for (const std::string& note : near_miss_key_notes(facts.lines, facts.path)) notes.push_back(note);
    const std::string& infile = params.infile;
    // A data path given by a flag is told the flag that reads a fileset.
    const bool by_flag = !places.method_run && in_flag_words(places, "infile");
    // The flag takes the bare name of the fileset and the line takes the .bed file: "study"
    // becomes "--bfile study" or "infile study.bed".
    const auto write_fileset = [by_flag](const std::string& name) {
        return by_flag ? "--bfile " + name : "infile " + name + ".bed";
    };
    const std::string named = by_flag ? "--infile " : "infile ";
    // Both endings have four characters, which is what `stem` cuts off: "study.bim" gives "study".
    // The other branch catches a bare "study" that lies beside a study.bed; a path that already
    // ends in .bed gets no note.
    if (ends_with(infile, ".bim") || ends_with(infile, ".fam")) {
        notes.push_back(NOTE + named + quoted(infile) +
                        " is part of a PLINK fileset but is read as a comma-separated table; write " +
                        write_fileset(stem(infile)) + " to read the fileset");
    } else if (!infile.empty() && !ends_with(infile, ".bed") && file_exists(infile + ".bed")) {
        notes.push_back(NOTE + named + quoted(infile) + " is read as a comma-separated table, but " +
                        quoted(infile + ".bed") + " exists; write " + write_fileset(infile) +
                        " to read the PLINK fileset");
    }
    return notes;
}

std::vector<std::string> unset_alpha_notes(const Parameters& params, const SettingPlaces& places) {
    // An alpha of 0 that was set by a line or a flag is taken as intended; only one that nobody
    // set goes on to the note.
    if (params.alpha != 0 || places.last_set.count("alpha")) return {};
    // Without its parameters.txt the method's run has said what is missing.
    if (places.method_run && places.file.empty()) return {};
    const std::string add = in_flag_words(places, "alpha")
                                ? std::string("add --alpha 0.05")
                                : "add the line \"alpha 0.05\" to " + hinted_file(places);
    return {NOTE + std::string("alpha is not set, so nothing is screened: alpha 0 passes no pair and the final "
                               "results stay empty; for the usual significance level, ") + add};
}

// Reports at most one line on trailing text, quoting the first such field as the example for all
// of them, and then checks that both classes occur.
std::vector<std::string> data_notes(const GenotypeData& data, const std::string& infile,
                                    const TrailingTextFields& trailing) {
    std::vector<std::string> notes;
    if (trailing.count > 0) {
        // Columns count from 0 with the class after the loci: with 3 loci, column 3 is the class
        // and is told to the user as field 4. The comparison also keeps the class column from
        // being named as a locus.
        const int column = trailing.first_column;
        const std::string where = column == data.locus_count
                                      ? std::string("class column")
                                      : "locus " + data.locus_names[static_cast<size_t>(column)];
        notes.push_back(NOTE + std::to_string(trailing.count) + (trailing.count == 1 ? " field" : " fields") +
                        " of " + quoted(infile) + (trailing.count == 1 ? " has" : " have") +
                        " text after the number, which is ignored: the first is line " +
                        std::to_string(trailing.first_line) + ", field " + std::to_string(column + 1) + " (" + where +
                        "), " + quoted(trailing.first_text) + ", read as " + std::to_string(trailing.first_value));
    }
    // Without samples both totals are 0, and each label would be reported as missing.
    if (data.sample_count > 0)
        for (int label = 0; label < 2; ++label)
            if (data.class_totals[label] == 0)
                notes.push_back(NOTE + std::string("every sample of ") + quoted(infile) + " has class label " +
                                std::to_string(1 - label) + ", none " + std::to_string(label) +
                                ": the class is read from the last column, " + quoted(data.locus_names.back()) +
                                "; is that the case/control column?");
    return notes;
}

std::vector<std::string> thread_notes(int asked, int started) {
    if (started >= asked) return {};
    return {std::string(NOTE) + "only " + std::to_string(started) + " of the " + std::to_string(asked) +
            " threads asked for could be started (an address-space or process limit: ulimit -v, ulimit -u); the "
            "work went on with " + std::to_string(started) + " (set threads " + std::to_string(started) +
            " to ask for no more)"};
}
