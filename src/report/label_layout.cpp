/*
 * Estimates how wide a text will be drawn and finds places for labels, without access to real font
 * metrics. A text is decoded into code points, each gets a width in ems, and the sum gives the box
 * width that the placement then works with. Placement is greedy: an earlier label is never moved
 * for a later one, so callers put the important points first.
 */
#include "report/label_layout.h"

#include <algorithm>

namespace {

// The code points of UTF-8 text; a malformed byte counts as one.
std::vector<unsigned> code_points(const std::string& text) {
    std::vector<unsigned> out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        // The mask keeps the payload bits of the lead byte. For C3 A9, length is 2, C3 & 1F is 3,
        // and the next byte makes it 3 * 64 + 41 = 233.
        unsigned value = length == 1 ? c : c & (0x7F >> length);
        // The size test stops at a sequence cut short by the end of the text.
        for (int k = 1; k < length && i + k < text.size(); ++k)
            value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(value);
        i += static_cast<size_t>(length);
    }
    return out;
}

// Width in ems, a little above that of DejaVu Sans, the widest of the
// fonts the page asks for.
double em_width(unsigned c) {
    if (c >= 0x1100 && (c <= 0x115F || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
                        (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                        (c >= 0x1F300 && c <= 0x1FAFF) || (c >= 0x20000 && c <= 0x3FFFD)))
        return 1.05;
    if (c == 'W' || c == 'M' || c == 'm' || c == 'w' || c == '@' || c == '%') return 1.0;
    if (c >= 'A' && c <= 'Z') return 0.8;
    if (c == 'i' || c == 'l' || c == 'j' || c == '.' || c == ',' || c == ':' || c == ';' || c == '\'' ||
        c == '|' || c == '!')
        return 0.36;
    return 0.68;
}

}  // namespace

// The comparisons are strict, so boxes that merely touch do not overlap.
bool boxes_overlap(const LabelBox& a, const LabelBox& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

double text_width(const std::string& text, double font_size) {
    double ems = 0.0;
    for (const unsigned c : code_points(text)) ems += em_width(c);
    return ems * font_size;
}

std::vector<LabelPlacement> place_labels(const std::vector<std::pair<double, double>>& points,
                                         const std::vector<double>& widths, double height, const LabelBox& frame,
                                         const std::vector<LabelBox>& taken) {
    // Spots around the point: beside it, above, below, then further away.
    struct Spot {
        double dx, dy;  // from the point to the box's near corner at the baseline side
        bool right;
    };
    // Order is preference. The height is subtracted later, so dy sets the bottom edge: with height
    // 15, the first box spans 19 to 4 above the point, the second 4 to 19 below.
    const Spot spots[] = {{7, -4, true},  {7, 4 + height, true},  {-7, -4, false}, {-7, 4 + height, false},
                          {7, -18, true}, {7, 18 + height, true}, {-7, -18, false}, {-7, 18 + height, false},
                          {7, -32, true}, {7, 32 + height, true}, {-7, -32, false}, {-7, 32 + height, false}};
    auto box_at = [&](size_t k, const Spot& s) {
        const double left = s.right ? points[k].first + s.dx : points[k].first + s.dx - widths[k];
        return LabelBox{left, points[k].second + s.dy - height, widths[k], height};
    };
    auto inside = [&](const LabelBox& b) {
        return b.x >= frame.x && b.y >= frame.y && b.x + b.width <= frame.x + frame.width &&
               b.y + b.height <= frame.y + frame.height;
    };
    std::vector<LabelPlacement> placed;
    for (size_t k = 0; k < points.size(); ++k) {
        // Stays in the result, marked as not placed, when no spot fits, so that entry k of the
        // result belongs to point k.
        LabelPlacement chosen{false, box_at(k, spots[0]), spots[0].right};
        for (const Spot& s : spots) {
            const LabelBox b = box_at(k, s);
            if (!inside(b)) continue;
            if (std::any_of(placed.begin(), placed.end(),
                            [&](const LabelPlacement& p) { return p.placed && boxes_overlap(p.box, b); }))
                continue;
            if (std::any_of(taken.begin(), taken.end(), [&](const LabelBox& t) { return boxes_overlap(t, b); }))
                continue;
            chosen = LabelPlacement{true, b, s.right};
            break;
        }
        placed.push_back(chosen);
    }
    return placed;
}
