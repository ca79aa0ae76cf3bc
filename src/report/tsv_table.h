#pragma once
// The table for programs: a tab-separated file with a header line and one row
// per pair that is on the nondominated front or passes the chi-square screen,
// every number with 17 significant digits so that it reads back exactly.
// Written whole or not at all (base/atomic_output.h).

#include <string>
#include <vector>

#include "base/atomic_output.h"
#include "stats/pair_follow_up.h"

struct TsvRow {
    int first;   // locus indices, first < second
    int second;
    double k2;
    double aic;
    bool on_front;
    double chi_square;
    double p_value;
    bool significant;  // passes the Bonferroni-corrected screen
    PairFollowUp facts = {};  // what drives the pair (stats/pair_follow_up.h)
    std::string lists = {};   // "" without an interaction screen, else e.g. "front,interaction"
};

// "locus1\tlocus2\tk2\taic\ton_front\tchisq\tp\tsignificant", then the
// facts of the pair: "n_called\tmaf1\tmaf2\tchrom1\tpos1\tchrom2\tpos2\t
// p_locus1\tp_locus2\tp_interaction\tfit"; `fit` is "firth" where
// p_interaction comes from Firth's fits, the scan's fit status otherwise.
// With `adjusted` (a run with covariates), the adjusted fits follow:
// "\tn_adj\tor_interaction_adj\tse_interaction_adj\tp_interaction_adj\t
// p_joint_adj\tfit_adj" (stats/adjusted_follow_up.h).
// With `lists` (a run with an interaction screen), "\tlists" ends it: the
// lists a row is on, comma-separated, of "front", "screen" (passes the
// chi-square screen) and "interaction" (passes the interaction screen).
std::string tsv_header(bool adjusted = false, bool lists = false);

// 17 significant digits in general notation; "nan", "inf" and "-inf" for the
// values that are not finite (a NaN is "nan" whatever its sign bit).
std::string tsv_number(double value);

// A locus name as a field: as it stands, or, when it holds a double quote
// (a VCF ID may) or a tab or line break, between double quotes with each
// double quote doubled, which R's read.delim and pandas' read_csv with a tab
// separator read back as the name.
std::string tsv_name(const std::string& name);

// One line of the table, without its line end: the row's scores, then the
// facts of its pair, then its adjusted fits when it has them. A position
// and a chromosome without a map, and a p_interaction or an adjusted value
// that is not defined, are "NA".
std::string format_tsv_row(const std::string& first_name, const std::string& second_name, const TsvRow& row);

// Writes the header and the rows to `output` beside `path`, whole and on
// disk, for a run that puts its files in place together; false (with
// `output.failure` set, nothing left behind) when it cannot.
bool finish_tsv_table(const std::string& path, const std::vector<std::string>& locus_names,
                      const std::vector<TsvRow>& rows, AtomicOutput& output, bool adjusted = false,
                      bool lists = false);

// Writes the header and the rows, with their names from `locus_names`, to
// `path` in place of any earlier file. The failure ("Cannot write the tsv
// file ...", of kind io) when it cannot; an earlier file is then left as it
// was.
Failure write_tsv_table(const std::string& path, const std::vector<std::string>& locus_names,
                        const std::vector<TsvRow>& rows, bool adjusted = false, bool lists = false);
