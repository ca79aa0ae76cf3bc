#pragma once
// The chi-square screen of the report: the front's loci as a triangular
// matrix, each cell one tested pair coloured by -log10 of its p-value, the
// pairs below the Bonferroni threshold outlined.

#include <cstddef>
#include <string>
#include <vector>

#include "report/report_content.h"

// Names stay readable up to this many loci; beyond it the matrix shows this
// many.
inline constexpr size_t MAX_MATRIX_LOCI = 60;

// Indices into screen.loci of the loci to show, ascending: all of them when
// there are at most `limit`, else the `limit` loci whose smallest p-value over
// their pairs is smallest (a NaN p-value counts as no p-value; ties go to the
// locus that comes first).
std::vector<size_t> select_matrix_loci(const ReportScreen& screen, size_t limit);

// Colour of a cell, "#rrggbb", for a fraction of the scale in [0, 1]: from
// near white (p = 1) to dark blue.
std::string scale_colour(double fraction);

// A <figure> with the matrix, its legend and caption, or a paragraph that
// says why there is none.
std::string render_screen_matrix(const ReportScreen& screen);
