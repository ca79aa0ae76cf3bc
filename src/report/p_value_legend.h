#pragma once
// The colour scale of -log10 p that the screen matrix and the genome view
// both draw in their legends.

#include <string>

// The scale's part of a legend, in the units of the legend's own group: its
// title, a bar `width` wide coloured by `colour` over fractions 0 to 1 of
// -log10 p from 0 to `top`, a tick at each end, and the black line at the
// threshold's -log10 where that is finite. `zero_tick_attributes` go into
// the "0" tick's element as they are.
std::string p_value_scale(double width, double top, double threshold, std::string (*colour)(double),
                          const char* zero_tick_attributes);
