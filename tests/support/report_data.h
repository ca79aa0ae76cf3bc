#pragma once
// Data sets whose reports show the edge cases of the drawing.

#include <string>

// Four loci and six samples whose pair (b&c, q"r) has a NaN AIC (the fit
// diverges) and so is on the front with (b&c, <d>); every name holds a
// character that means something in HTML.
inline const std::string NAN_FRONT_DATA =
    "x<i>,b&c,q\"r,<d>,class\n"
    "2,2,2,2,1\n"
    "0,2,1,1,0\n"
    "0,1,1,1,1\n"
    "0,0,1,0,1\n"
    "0,1,1,2,0\n"
    "0,2,2,2,1\n";

// The same six samples with the third locus repeated `copies` times: every
// pair (b, cK) has a NaN AIC, so the front has `copies` + 1 pairs over
// `copies` + 2 loci.
inline std::string many_front_loci_data(int copies) {
    const char* rows[] = {"2,2,2,2,1", "0,2,1,1,0", "0,1,1,1,1", "0,0,1,0,1", "0,1,1,2,0", "0,2,2,2,1"};
    std::string text = "a,b";
    for (int k = 0; k < copies; ++k) text += ",c" + std::to_string(k);
    text += ",d,class\n";
    for (const char* row : rows) {
        const std::string r = row;
        text += r.substr(0, 3);
        for (int k = 0; k < copies; ++k) text += "," + r.substr(4, 1);
        text += r.substr(5) + "\n";
    }
    return text;
}

// The same six samples with the second locus repeated `copies` times and
// then the third: every pair of one of each has a NaN AIC, so the front
// holds at least copies * copies pairs.
inline std::string huge_front_data(int copies) {
    const char* rows[] = {"2,2,2,2,1", "0,2,1,1,0", "0,1,1,1,1", "0,0,1,0,1", "0,1,1,2,0", "0,2,2,2,1"};
    std::string text;
    for (int k = 0; k < copies; ++k) text += "b" + std::to_string(k) + ",";
    for (int k = 0; k < copies; ++k) text += "c" + std::to_string(k) + ",";
    text += "class\n";
    for (const char* row : rows) {
        const std::string r = row;
        for (int k = 0; k < copies; ++k) text += r.substr(2, 2);
        for (int k = 0; k < copies; ++k) text += r.substr(4, 2);
        text += r.substr(8) + "\n";
    }
    return text;
}
