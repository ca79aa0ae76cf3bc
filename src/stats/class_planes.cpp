#include "stats/class_planes.h"

#include <new>

#include "base/regular_file.h"

namespace {

// The bits of x under `mask`, moved down to the low end in their order
// (BMI2's pext, which the baseline processor lacks), with the moves that
// depend on the mask alone worked out once: every locus shares the class
// plane, so each word's moves serve every locus. (Hacker's Delight, 7-4.)
struct BitCompress {
    uint64_t mask = 0;
    uint64_t moves[6] = {};

    explicit BitCompress(uint64_t m) : mask(m) {
        uint64_t mk = ~m << 1;  // counts the zeros to the right of each bit
        for (int i = 0; i < 6; ++i) {
            uint64_t mp = mk ^ (mk << 1);
            for (int shift = 2; shift < 64; shift <<= 1) mp ^= mp << shift;
            const uint64_t mv = mp & m;
            moves[i] = mv;
            m = (m ^ mv) | (mv >> (1 << i));
            mk &= ~mp;
        }
    }
    uint64_t operator()(uint64_t x) const {
        x &= mask;
        for (int i = 0; i < 6; ++i) {
            const uint64_t t = x & moves[i];
            x = (x ^ t) | (t >> (1 << i));
        }
        return x;
    }
};

// Appends runs of bits to a plane, word after word.
struct BitAppender {
    uint64_t* out;
    uint64_t word = 0;
    int filled = 0;  // bits of `word` taken, 0..63

    // The low `count` bits of `bits` (the others clear), count 0..64.
    void append(uint64_t bits, int count) {
        if (count == 0) return;
        word |= bits << filled;
        filled += count;
        if (filled < 64) return;
        *out++ = word;
        filled -= 64;
        // The bits that did not fit, those above the `count - filled` taken.
        word = filled > 0 ? bits >> (count - filled) : 0;
    }
    void finish() {
        if (filled > 0) *out++ = word;
        filled = 0;
        word = 0;
    }
};

}  // namespace

ClassPlanes make_class_planes(const GenotypeData& data) {
    ClassPlanes planes;
    const int cases = data.class_totals[1], controls = data.sample_count - cases;
    const auto part_words = [](int samples) {
        return (plane_words(samples) + CLASS_PART_STEP - 1) / CLASS_PART_STEP * CLASS_PART_STEP;
    };
    planes.case_words = part_words(cases);
    planes.control_words = part_words(controls);
    planes.words_per_plane = planes.case_words + planes.control_words;
    planes.planes.assign(static_cast<size_t>(data.locus_count) * 2 * planes.words_per_plane, 0);

    // Per word, what every locus shares: the moves and the samples of each class.
    std::vector<BitCompress> to_cases, to_controls;
    std::vector<int> case_bits, control_bits;
    for (int w = 0; w < data.words_per_locus; ++w) {
        const uint64_t in_cases = data.class_plane[w], in_controls = ~in_cases & sample_bits(data.sample_count, w);
        to_cases.emplace_back(in_cases);
        to_controls.emplace_back(in_controls);
        case_bits.push_back(__builtin_popcountll(in_cases));
        control_bits.push_back(__builtin_popcountll(in_controls));
    }
    for (int locus = 0; locus < data.locus_count; ++locus)
        for (int bit = 0; bit < 2; ++bit) {
            const uint64_t* from = locus_plane(data, locus, bit);
            uint64_t* to = planes.planes.data() +
                           (static_cast<size_t>(locus) * 2 + bit) * static_cast<size_t>(planes.words_per_plane);
            BitAppender case_part{to}, control_part{to + planes.case_words};
            for (int w = 0; w < data.words_per_locus; ++w) {
                case_part.append(to_cases[w](from[w]), case_bits[w]);
                control_part.append(to_controls[w](from[w]), control_bits[w]);
            }
            case_part.finish();
            control_part.finish();
        }
    return planes;
}

ClassPlanes class_planes_if_room(const GenotypeData& data) {
    const uint64_t words = static_cast<uint64_t>(plane_words(data.sample_count)) + 2 * CLASS_PART_STEP;
    const uint64_t bytes = static_cast<uint64_t>(data.locus_count) * 2 * words * sizeof(uint64_t);
    if (bytes > available_memory() / 2) return ClassPlanes{};
    try {
        return make_class_planes(data);
    } catch (const std::bad_alloc&) {
        return ClassPlanes{};
    }
}

void set_first_locus(const ClassPlanes& planes, int locus, FirstLocusCodes& codes) {
    codes.planes = &planes;
    codes.locus = locus;
    const int words = planes.words_per_plane;
    codes.masks.resize(static_cast<size_t>(3) * words);
    const uint64_t* lo = class_locus_plane(planes, locus, 0);
    const uint64_t* hi = class_locus_plane(planes, locus, 1);
    // code_masks, a loop per mask, which the compiler takes two words at a
    // time: once per run of pairs, but a run is as short as a tile is wide.
    uint64_t* const code0 = codes.masks.data();
    uint64_t* const code1 = code0 + words;
    uint64_t* const code2 = code1 + words;
    for (int w = 0; w < words; ++w) code0[w] = lo[w] & ~hi[w];
    for (int w = 0; w < words; ++w) code1[w] = ~lo[w] & hi[w];
    for (int w = 0; w < words; ++w) code2[w] = lo[w] & hi[w];
}
