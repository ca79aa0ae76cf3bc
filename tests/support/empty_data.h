#pragma once
#include "data/genotype_data.h"

// What a refused file must leave behind: a data set with nothing in it.
inline bool is_empty_data(const GenotypeData& data) {
    return data.sample_count == 0 && data.locus_count == 0 && data.column_count == 0 &&
           data.locus_names.empty() && data.planes.empty() && data.class_plane.empty() && data.classes.empty() &&
           data.class_totals[0] == 0 && data.class_totals[1] == 0;
}
