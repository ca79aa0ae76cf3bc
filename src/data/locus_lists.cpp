/*
 * Reads the two ways of naming loci, a file with one name a line and a list of chromosomes, and
 * matches them against the data. loci_named takes names such as read_locus_list collects and
 * returns one flag per locus. read_chromosome_list splits its text into names and number ranges,
 * which on_chromosome_list then tests for one chromosome at a time. A chr prefix in any case is
 * dropped on both sides, so chr1 and 1 meet.
 */
#include "data/locus_lists.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <unordered_map>
#include <unordered_set>

#include "base/text.h"
#include "data/chromosome_kind.h"

namespace {

// The carriage return counts as blank, so a file with Windows line ends gives the same names.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// "Chr7" becomes "7". A bare "chr" is returned as it is, so removing the prefix never yields an
// empty name.
std::string without_chr_prefix(const std::string& name) {
    if (name.size() > 3 && (name[0] == 'c' || name[0] == 'C') && (name[1] == 'h' || name[1] == 'H') &&
        (name[2] == 'r' || name[2] == 'R'))
        return name.substr(3);
    return name;
}

// A chromosome number of digits alone, or -1.
long chromosome_number(const std::string& text) {
    // Nine digits at most keep the value within a 32-bit long. Empty text gives -1, which is how a
    // range with an open end, such as "5-", comes to be refused.
    if (text.empty() || text.size() > 9) return -1;
    long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

Failure read_locus_list(const std::string& path, const std::string& key, std::vector<std::string>& names) {
    names.clear();
    std::ifstream in(path);
    if (!in)
        return Error{ErrorKind::io, "Cannot read the " + key + " file " + quoted(path) + ": " + std::strerror(errno)};
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        size_t begin = 0;
        while (begin < line.size() && is_blank(line[begin])) ++begin;
        size_t end = begin;
        while (end < line.size() && !is_blank(line[end])) ++end;
        size_t rest = end;
        while (rest < line.size() && is_blank(line[rest])) ++rest;
        // `rest` is the first non-blank after the word, so blanks at the end of a line are
        // accepted while "rs1 rs2" is an error. Names of earlier lines are still in `names` on
        // failure.
        if (rest < line.size())
            return Error{ErrorKind::malformed_input, "Line " + std::to_string(number) + " of the " + key + " file " +
                                                         quoted(path) + " holds more than one word: write one locus " +
                                                         "name a line"};
        // A blank line adds no name but still counts in `number`, so the line in a message matches
        // the file.
        if (end > begin) names.push_back(line.substr(begin, end - begin));
    }
    // getline stops the loop at the end of the file and on a read error alike; bad() tells the two
    // apart.
    if (in.bad())
        return Error{ErrorKind::io, "Cannot read the " + key + " file " + quoted(path) + ": " + std::strerror(errno)};
    return std::nullopt;
}

std::vector<bool> loci_named(const GenotypeData& data, const std::vector<std::string>& names, int& unknown) {
    std::unordered_map<std::string, std::vector<int>> loci_of;
    // Several loci may share a name, and all of them get marked. The class column's name, at index
    // locus_count, is not entered.
    for (int i = 0; i < data.locus_count; ++i) loci_of[data.locus_names[i]].push_back(i);
    std::vector<bool> named(static_cast<size_t>(data.locus_count), false);
    // A set, so that an unknown name listed twice adds only one to `unknown`.
    std::unordered_set<std::string> missing;
    for (const std::string& name : names) {
        const auto found = loci_of.find(name);
        if (found == loci_of.end()) {
            missing.insert(name);
            continue;
        }
        for (int locus : found->second) named[locus] = true;
    }
    unknown = static_cast<int>(missing.size());
    return named;
}

Failure read_chromosome_list(const std::string& text, ChromosomeList& list) {
    list = ChromosomeList{};
    size_t begin = 0;
    // `<=` lets an empty last item be seen: for "1," `begin` reaches 2, the size of the text, and
    // the empty item is refused, as is an empty text. For "1" it becomes 2, past the size, and the
    // loop ends.
    while (begin <= text.size()) {
        size_t end = text.find(',', begin);
        if (end == std::string::npos) end = text.size();
        const std::string item = without_chr_prefix(text.substr(begin, end - begin));
        const size_t dash = item.find('-');
        if (item.empty()) {
            return Error{ErrorKind::malformed_input,
                         "The chr list " + quoted(text) + " has an empty item: write names and ranges such as 1-22,X"};
        } else if (dash != std::string::npos) {
            const long low = chromosome_number(item.substr(0, dash));
            // The prefix is also taken off the upper end, so "chr1-chr22" reads as 1 to 22.
            // "1-2-3" leaves "2-3" here, which is no number, and the -1 fails the test below.
            const long high = chromosome_number(without_chr_prefix(item.substr(dash + 1)));
            if (low < 0 || high < low)
                return Error{ErrorKind::malformed_input, "The chr list " + quoted(text) + " holds " + quoted(item) +
                                                             ", which is no range of chromosome numbers such as 1-22"};
            list.ranges.emplace_back(low, high);
        } else {
            // A lone number is stored as a name as well, not as a range of one.
            list.names.push_back(item);
        }
        begin = end + 1;
    }
    return std::nullopt;
}

// PLINK's numbers of its special chromosomes, by which a name and a number
// of the same chromosome (X and 23) meet on a list.
long special_chromosome_number(ChromosomeKind kind) {
    switch (kind) {
        case ChromosomeKind::x: return 23;
        case ChromosomeKind::y: return 24;
        case ChromosomeKind::xy: return 25;
        case ChromosomeKind::mt: return 26;
        // For an ordinary chromosome the -1 makes on_chromosome_list read the number from the name
        // itself.
        case ChromosomeKind::autosome: return -1;
    }
    return -1;
}

bool on_chromosome_list(const ChromosomeList& list, const std::string& chromosome) {
    const std::string name = without_chr_prefix(chromosome);
    // Kinds are compared only for special chromosomes: ordinary ones share the kind autosome, so
    // comparing it would let a listed 1 match chromosome 2.
    const ChromosomeKind kind = chromosome_kind(name);
    for (const std::string& listed : list.names)
        if (listed == name || (kind != ChromosomeKind::autosome && chromosome_kind(listed) == kind)) return true;
    const long special = special_chromosome_number(kind);
    // X takes part in ranges as 23, so "20-23" covers it. A name with neither a special kind nor a
    // plain number can be matched only by name.
    const long number = special >= 0 ? special : chromosome_number(name);
    if (number < 0) return false;
    for (const auto& range : list.ranges)
        if (number >= range.first && number <= range.second) return true;
    return false;
}
