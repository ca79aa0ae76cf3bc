// Writes a deterministic synthetic genotype table (the program's CSV format)
// to standard output. The same arguments give the same bytes on every
// platform: the generator is a fixed splitmix64 stream, and no library
// distribution is used.
//
//   epifront-generate --loci 100 --samples 2000 --seed 1 [--missing 0.01]
//                     [--planted 17,42 [--effect 0.3]] [--constant 3,5] [--duplicate 1:2,4:9]
//                     [--rare 6,8] [--near-duplicate 1:3] [--one-class] [--crlf]
//
// --planted a,b   class drawn from an XOR-like penetrance on loci a and b:
//                 case probability 0.5 + effect when exactly one of the two
//                 codes is odd, 0.5 - effect otherwise
// --effect e      strength of the planted interaction (default 0.3)
// --constant i,.. loci whose code is 0 in every sample
// --duplicate a:b locus b is an exact copy of locus a
// --rare i,..     loci that are 0 everywhere but for a single sample with 2
// --near-duplicate a:b  locus b is a copy of locus a but for one sample, whose
//                 code moves to the next of 0, 1, 2 (scores just beside a's)
// --one-class     every sample has class label 0

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/splitmix64.h"

namespace {

using Rng = SplitMix64;

std::vector<int> parse_list(const char* text) {
    std::vector<int> values;
    for (const char* p = text; *p;) {
        values.push_back(std::atoi(p));
        while (*p && *p != ',' && *p != ':') ++p;
        if (*p) ++p;
    }
    return values;
}

[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: epifront-generate --loci N --samples N [--seed S] [--missing RATE]\n"
                 "       [--planted A,B [--effect E]] [--constant I,..] [--duplicate A:B,..] [--rare I,..]\n"
                 "       [--near-duplicate A:B,..]\n"
                 "       [--one-class] [--crlf]\n");
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    long loci = -1, samples = -1;
    uint64_t seed = 1;
    double missing = 0.0, effect = 0.3;
    std::vector<int> planted, constant, duplicate, rare, near_duplicate;
    bool one_class = false, crlf = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--loci" && has_value) loci = std::atol(argv[++i]);
        else if (arg == "--samples" && has_value) samples = std::atol(argv[++i]);
        else if (arg == "--seed" && has_value) seed = std::strtoull(argv[++i], nullptr, 10);
        else if (arg == "--missing" && has_value) missing = std::atof(argv[++i]);
        else if (arg == "--planted" && has_value) planted = parse_list(argv[++i]);
        else if (arg == "--effect" && has_value) effect = std::atof(argv[++i]);
        else if (arg == "--constant" && has_value) constant = parse_list(argv[++i]);
        else if (arg == "--duplicate" && has_value) duplicate = parse_list(argv[++i]);
        else if (arg == "--rare" && has_value) rare = parse_list(argv[++i]);
        else if (arg == "--near-duplicate" && has_value) near_duplicate = parse_list(argv[++i]);
        else if (arg == "--one-class") one_class = true;
        else if (arg == "--crlf") crlf = true;
        else usage();
    }
    if (loci < 0 || samples < 0 || (!planted.empty() && planted.size() != 2) || duplicate.size() % 2 ||
        near_duplicate.size() % 2)
        usage();
    for (int locus : planted)
        if (locus < 0 || locus >= loci) usage();

    Rng rng{seed};
    std::vector<double> frequency(loci);
    for (long c = 0; c < loci; ++c) frequency[c] = 0.05 + 0.45 * rng.uniform();
    std::vector<int> rare_sample(loci, -1);
    for (int locus : rare)
        if (locus >= 0 && locus < loci && samples > 0) rare_sample[locus] = static_cast<int>(rng.next() % samples);
    std::vector<char> is_constant(loci, 0);
    for (int locus : constant)
        if (locus >= 0 && locus < loci) is_constant[locus] = 1;

    const char* line_end = crlf ? "\r\n" : "\n";
    std::string out;
    for (long c = 0; c < loci; ++c) out += "rs" + std::to_string(c + 1) + ",";
    out += "class";
    out += line_end;
    std::fwrite(out.data(), 1, out.size(), stdout);

    std::vector<int> row(loci);
    for (long s = 0; s < samples; ++s) {
        for (long c = 0; c < loci; ++c) {
            const double f = frequency[c];
            int code = (rng.uniform() < f) + (rng.uniform() < f);
            if (is_constant[c]) code = 0;
            if (rare_sample[c] >= 0) code = rare_sample[c] == s ? 2 : 0;
            if (missing > 0.0 && rng.uniform() < missing) code = 3;
            row[c] = code;
        }
        for (size_t d = 0; d + 1 < duplicate.size(); d += 2)
            if (duplicate[d] >= 0 && duplicate[d] < loci && duplicate[d + 1] >= 0 && duplicate[d + 1] < loci)
                row[duplicate[d + 1]] = row[duplicate[d]];
        // The changed sample of each near copy follows from the two loci alone,
        // so that the option draws nothing from the stream.
        for (size_t d = 0; d + 1 < near_duplicate.size(); d += 2) {
            const int from = near_duplicate[d], to = near_duplicate[d + 1];
            if (from < 0 || from >= loci || to < 0 || to >= loci) continue;
            row[to] = row[from];
            if (s == (from * 7919L + to * 104729L) % samples && row[to] != 3) row[to] = (row[to] + 1) % 3;
        }
        double case_probability = 0.5;
        if (!planted.empty()) {
            const int a = row[planted[0]], b = row[planted[1]];
            if (a != 3 && b != 3) case_probability = ((a & 1) != (b & 1)) ? 0.5 + effect : 0.5 - effect;
        }
        const int label = one_class ? 0 : (rng.uniform() < case_probability ? 1 : 0);
        out.clear();
        for (long c = 0; c < loci; ++c) {
            out += static_cast<char>('0' + row[c]);
            out += ',';
        }
        out += static_cast<char>('0' + label);
        out += line_end;
        std::fwrite(out.data(), 1, out.size(), stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
