#include "data/chromosome_kind.h"

#include <cctype>

ChromosomeKind chromosome_kind(std::string_view name) {
    // Every special name is at most five characters ("chrXY", "chrMT"), so
    // longer ones are told without a copy; it runs once per locus.
    constexpr size_t LONGEST = 5;
    if (name.size() > LONGEST) return ChromosomeKind::autosome;
    char upper[LONGEST];
    for (size_t i = 0; i < name.size(); ++i) upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
    std::string_view code(upper, name.size());
    if (code.size() > 3 && code.substr(0, 3) == "CHR") code.remove_prefix(3);
    if (code == "23" || code == "X") return ChromosomeKind::x;
    if (code == "24" || code == "Y") return ChromosomeKind::y;
    if (code == "25" || code == "XY") return ChromosomeKind::xy;
    if (code == "26" || code == "MT" || code == "M") return ChromosomeKind::mt;
    return ChromosomeKind::autosome;
}
