#include "data/chromosome_kind.h"

#include <cctype>
#include <string>

ChromosomeKind chromosome_kind(std::string_view name) {
    std::string upper;
    for (const char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string_view code(upper);
    if (code.size() > 3 && code.substr(0, 3) == "CHR") code.remove_prefix(3);
    if (code == "23" || code == "X") return ChromosomeKind::x;
    if (code == "24" || code == "Y") return ChromosomeKind::y;
    if (code == "25" || code == "XY") return ChromosomeKind::xy;
    if (code == "26" || code == "MT" || code == "M") return ChromosomeKind::mt;
    return ChromosomeKind::autosome;
}
