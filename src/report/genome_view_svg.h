#pragma once
// The genome view of the report: every screened pair of loci at the places
// of its two loci on the genome, chromosome by chromosome (first locus along,
// second up), coloured by -log10 of its chi-square p-value, with the front's
// pairs and the pairs that pass the screen marked. Pairs of neighbouring loci
// (linkage disequilibrium) lie along the diagonal, and regions that take
// part in many pairs stand out as lines and clusters.

#include <cstdint>
#include <string>
#include <vector>

#include "report/report_content.h"

// The chromosomes of a genome in the order of the data file (first
// appearance), each with the span of its loci's positions and their number.
struct ChromosomeSpan {
    std::string name;
    int64_t first_position = 0, last_position = 0;
    int64_t loci = 0;
};

std::vector<ChromosomeSpan> chromosome_spans(const ReportGenome& genome);

// Whether the genome's positions say where its loci lie: some position is
// above 0 (a .bim writes 0 for a position it does not know).
bool positions_known(const std::vector<ChromosomeSpan>& spans);

// Where each chromosome starts along an axis of `length` units. With known
// positions its share is that of its base pairs, from 0 to its last locus;
// without, that of its number of loci; at least a hundredth of the axis, so
// that a chromosome with one locus shows. starts[k + 1] - starts[k] is the
// width of chromosome k; starts has one entry more than `spans`.
std::vector<double> chromosome_starts(const std::vector<ChromosomeSpan>& spans, double length);

// A chromosome as the page names it: PLINK's numeric codes of the human
// sex chromosomes and the mitochondrion (23, 24, 25, 26) by their names (X,
// Y, XY, MT); any other name as the data file writes it.
std::string chromosome_display_name(const std::string& name);

// A <figure> with the drawing, or a paragraph that says why there is none.
// `shown_front`: the indices into content.front drawn with names
// (select_shown_front).
std::string render_genome_view(const ReportContent& content, const std::vector<size_t>& shown_front);
