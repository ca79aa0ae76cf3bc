#pragma once
// Loci picked by name or by chromosome, as PLINK's --extract, --exclude,
// --chr and its set files pick them: a list file holds one locus name a
// line (blank lines skipped, a line end of CR LF read as LF); a chromosome
// list is names and numeric ranges split by commas ("1-22,X").
//
// A name of a list that is no locus of the data set is skipped, as PLINK
// skips it, and counted, so that the run can say how many it skipped: a
// list made for a larger fileset stays usable. A line with more than one
// word is refused: it is no list of names (a .bim or a range file, say).

#include <string>
#include <vector>

#include "base/error.h"
#include "data/genotype_data.h"

// Reads the names of the list file at `path`; `key` names the setting in
// the line of a failure ("extract", "set_a").
Failure read_locus_list(const std::string& path, const std::string& key, std::vector<std::string>& names);

// One entry per locus of `data`: its name is in `names`. `unknown` gets the
// number of distinct names that are no locus of `data`.
std::vector<bool> loci_named(const GenotypeData& data, const std::vector<std::string>& names, int& unknown);

// A chromosome list: names, and inclusive ranges of chromosome numbers.
struct ChromosomeList {
    std::vector<std::string> names;
    std::vector<std::pair<long, long>> ranges;
};

// Reads "1-22,X" and the like; a failure names the item that is no
// chromosome name or range.
Failure read_chromosome_list(const std::string& text, ChromosomeList& list);

// The chromosome is on the list; a "chr" prefix counts for nothing on
// either side, so that "chr1" of a VCF is on "1-22", and PLINK's special
// chromosomes meet by name or number (X and 23, Y and 24, XY and 25, MT, M
// and 26), so that "1-22,X" keeps the X of a .bim that writes 23.
bool on_chromosome_list(const ChromosomeList& list, const std::string& chromosome);
