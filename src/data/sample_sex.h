#pragma once
// A sample's sex as PLINK codes it in a .fam's fifth column: 1 male, 2
// female, anything else (0, -9, NA) unknown. The phenotype file's optional
// sex column also takes M and F (either case), as PLINK's --update-sex does.

#include <string_view>

enum class Sex { unknown, male, female };

inline Sex sex_of_fam_code(std::string_view code) {
    if (code == "1") return Sex::male;
    if (code == "2") return Sex::female;
    return Sex::unknown;
}

inline Sex sex_of_code(std::string_view code) {
    if (code == "M" || code == "m") return Sex::male;
    if (code == "F" || code == "f") return Sex::female;
    return sex_of_fam_code(code);
}
