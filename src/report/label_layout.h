#pragma once
// Names beside points in a drawing, placed so that no two cover each other.

#include <string>
#include <utility>
#include <vector>

// A box in drawing units: left, top, width, height.
struct LabelBox {
    double x, y, width, height;
};

bool boxes_overlap(const LabelBox& a, const LabelBox& b);

struct LabelPlacement {
    bool placed;          // false: no free spot, the label is left out
    LabelBox box;
    bool right_of_point;  // the text starts after the point, else ends before it
};

// Places a label of `width` x `height` beside each point (in order), at the
// first of a fixed set of spots that overlaps no label placed before and no
// box of `taken`, and lies inside `frame`; a label that fits nowhere is left
// out rather than drawn over another.
std::vector<LabelPlacement> place_labels(const std::vector<std::pair<double, double>>& points,
                                         const std::vector<double>& widths, double height, const LabelBox& frame,
                                         const std::vector<LabelBox>& taken = {});

// A generous estimate of the drawn width of `text` in a sans-serif font of
// `font_size`: wide letters and characters of East Asian scripts count for
// more, so that the estimate is never much short of the real width.
double text_width(const std::string& text, double font_size);
