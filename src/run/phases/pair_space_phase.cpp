/*
 * Narrows what a run scores, in two steps. select_loci cuts the data set itself by extract,
 * exclude and chr; make_run_pair_space then builds a pair space over the remaining loci from
 * set_a, set_b and gap. The order matters: names are looked up among the loci still in the data,
 * so a set_a name that extract removed counts as unknown. Without set_a or a positive gap no space
 * is made, and the scan start then works from the plain number of combinations.
 */
#include "run/phases/pair_space_phase.h"

#include <sstream>

#include "base/combinations.h"
#include "base/text.h"
#include "data/locus_filter.h"
#include "data/locus_lists.h"
#include "run/console/console.h"

namespace {

const char* const NOTE = "Note: ";

std::string loci_text(int64_t count) { return std::to_string(count) + (count == 1 ? " locus" : " loci"); }

// The loci of a list file among the loci of `data`, with a note on the
// names that are none of them.
Failure listed_loci(const GenotypeData& data, const std::string& path, const std::string& key, bool speaks,
                    std::vector<bool>& loci) {
    std::vector<std::string> names;
    if (Failure failure = read_locus_list(path, key, names)) return failure;
    int unknown = 0;
    loci = loci_named(data, names, unknown);
    if (unknown > 0 && speaks)
        print_to_stderr({NOTE + std::to_string(unknown) + (unknown == 1 ? " name" : " names") + " of the " + key +
                         " file " + quoted(path) + (unknown == 1 ? " is" : " are") +
                         " no kept locus of the data set, and skipped"});
    return std::nullopt;
}

Error needs_a_map(const std::string& key, const std::string& infile) {
    return Error{ErrorKind::inconsistent_input,
                 key + " needs the chromosomes and positions of a PLINK fileset or a VCF; the data file " +
                     quoted(infile) + " has none"};
}

// The space as the summary says it: "set_a 120 loci x all 40000; 3210
// pairs within 250 kb left out".
std::string space_description(const PairSpace& space, const Parameters& settings) {
    // `both` counts the loci that are in the two sets at once. Both membership arrays are indexed
    // for each locus whatever the rule, so the space must hold locus_count entries in each.
    int64_t in_a = 0, in_b = 0, both = 0;
    for (int i = 0; i < space.locus_count; ++i) {
        in_a += space.in_a[i] != 0;
        in_b += space.in_b[i] != 0;
        both += space.in_a[i] && space.in_b[i];
    }
    std::ostringstream text;
    switch (space.rule) {
        case PairRule::every: text << "every pair of " << loci_text(space.locus_count); break;
        case PairRule::within_a: text << "set_a " << loci_text(in_a) << ", the pairs within it"; break;
        case PairRule::a_by_b:
            text << "set_a " << loci_text(in_a) << " x set_b " << loci_text(in_b) << ", " << both << " in both";
            break;
        case PairRule::a_by_all: text << "set_a " << loci_text(in_a) << " x all " << space.locus_count; break;
    }
    // A gap of 0 leaves nothing out and is not mentioned.
    if (settings.gap && space.gap_bp > 0)
        text << "; " << space.gap_left_out << (space.gap_left_out == 1 ? " pair" : " pairs") << " within "
             << *settings.gap << " kb left out";
    return text.str();
}

}  // namespace

Failure select_loci(const RunPlan& plan, RunState& state) {
    const Parameters& settings = plan.settings;
    // With none of the three settings the data set is untouched and no line on loci left out is
    // added.
    if (settings.extract.empty() && settings.exclude.empty() && settings.chr.empty()) return std::nullopt;
    GenotypeData& data = state.data;
    const bool speaks = !state.job_worker;
    std::vector<bool> keep(static_cast<size_t>(data.locus_count), true);
    std::ostringstream line;
    line << "Loci left out:";
    const char* separator = " ";
    // Counts only loci that were still kept, so a locus that fails several settings is counted
    // under the first. Of 10 loci, an extract file naming 6 leaves out 4; an exclude file naming
    // 3, one of them already gone, leaves out 2 more, and the line ends in "4 kept".
    const auto leave_out = [&](const std::vector<bool>& kept_by_it, const std::string& what) {
        int64_t left_out = 0;
        for (size_t i = 0; i < keep.size(); ++i)
            if (keep[i] && !kept_by_it[i]) {
                keep[i] = false;
                ++left_out;
            }
        line << separator << left_out << " " << what;
        separator = ", ";
    };
    std::vector<bool> listed;
    if (!settings.extract.empty()) {
        if (Failure failure = listed_loci(data, settings.extract, "extract", speaks, listed)) return failure;
        leave_out(listed, "not in the extract file " + quoted(settings.extract));
    }
    if (!settings.exclude.empty()) {
        if (Failure failure = listed_loci(data, settings.exclude, "exclude", speaks, listed)) return failure;
        // The list names the loci to remove, while leave_out expects those to keep.
        listed.flip();
        leave_out(listed, "in the exclude file " + quoted(settings.exclude));
    }
    if (!settings.chr.empty()) {
        // Asked before the list is read, because the loop below indexes a chromosome for each
        // locus.
        if (data.locus_chromosomes.empty()) return needs_a_map("chr", settings.infile);
        ChromosomeList chromosomes;
        if (Failure failure = read_chromosome_list(settings.chr, chromosomes)) return failure;
        std::vector<bool> on_list(keep.size());
        for (size_t i = 0; i < keep.size(); ++i)
            on_list[i] = on_chromosome_list(chromosomes, data.locus_chromosomes[i]);
        leave_out(on_list, "not on chr " + settings.chr);
    }
    // The data is cut once, after all the settings, so `keep` and the lists share the indexes of
    // the loaded loci until here. A failure above returns with no locus removed.
    keep_loci(data, keep);
    line << "; " << data.locus_count << " kept";
    state.load_report.lines.push_back(line.str());
    return std::nullopt;
}

// Needs state.combinations to be set for the loci that are kept. On success state.space is either
// filled and holds at least one pair, or left alone.
Failure make_run_pair_space(const RunPlan& plan, RunState& state) {
    const Parameters& settings = plan.settings;
    const GenotypeData& data = state.data;
    const bool any_space = !settings.extract.empty() || !settings.exclude.empty() || !settings.chr.empty();
    if (!settings.set_b.empty() && settings.set_a.empty())
        return Error{ErrorKind::inconsistent_input, "set_b " + quoted(settings.set_b) + " needs set_a: write set_a FILE too"};
    const bool gap = settings.gap && *settings.gap > 0;
    // Tests whether the setting was given, not its size, so a gap of 0 also needs positions.
    if (settings.gap && data.locus_positions.empty()) return needs_a_map("gap", settings.infile);
    if (settings.set_a.empty() && !gap) {
        // Fewer than two loci make no pair. This is refused here only when one of the locus
        // settings was given, since the message blames them.
        if (any_space && state.combinations == 0)
            return Error{ErrorKind::inconsistent_input,
                         "No pair is left to score: extract, exclude and chr keep " + loci_text(data.locus_count)};
        return std::nullopt;
    }
    const bool speaks = !state.job_worker;
    PairSpaceRequest request;
    if (!settings.set_a.empty()) {
        if (Failure failure = listed_loci(data, settings.set_a, "set_a", speaks, request.in_a)) return failure;
        if (settings.set_b.empty()) {
            // set_a alone pairs its loci with each other.
            request.rule = PairRule::within_a;
        } else if (settings.set_b == "all") {
            // The word "all" is taken before any file name, so a list file called just that has to
            // be written with a path, such as ./all.
            request.rule = PairRule::a_by_all;
        } else {
            request.rule = PairRule::a_by_b;
            if (Failure failure = listed_loci(data, settings.set_b, "set_b", speaks, request.in_b))
                return failure;
        }
    }
    if (gap) {
        // The setting is in kb and the positions are in base pairs: 250 becomes 250000.
        request.gap_bp = *settings.gap * 1000.0;
        request.chromosomes = data.locus_chromosomes;
        request.positions = data.locus_positions;
    }
    state.space = make_pair_space(data.locus_count, request);
    state.space_description = space_description(*state.space, settings);
    // Checked after the description is made, so that the refusal can say which sets and gap left
    // nothing.
    if (state.space->pair_count() == 0)
        return Error{ErrorKind::inconsistent_input, "No pair is left to score: " + state.space_description};
    return std::nullopt;
}
