#include "data/plink_loader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "base/columns.h"
#include "base/genotype_planes.h"
#include "base/regular_file.h"
#include "base/text.h"
#include "data/locus_name_check.h"
#include "data/sample_sex.h"

namespace {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the .bed transform loads sample bytes as little-endian words");

constexpr int COLUMNS = 6;  // .bim and .fam lines alike
constexpr size_t BED_HEADER = 3;
constexpr size_t READ_CHUNK = size_t{4} << 20;

std::string malformed(const std::string& path, const std::string& what) {
    return "Malformed PLINK file " + quoted(path) + ": " + what;
}

std::string malformed_line(const std::string& path, size_t line, const std::string& what) {
    return malformed(path, "line " + std::to_string(line) + ": " + what);
}

Error cannot_open(const std::string& path) { return Error{ErrorKind::io, "Cannot open the data file " + quoted(path)}; }
Error cannot_read(const std::string& path) { return Error{ErrorKind::io, "Cannot read the data file " + quoted(path)}; }

bool read_whole(const std::string& path, std::string& text, Failure& failure) {
    switch (read_whole_file(path, text)) {
        case WholeRead::cannot_open: failure = cannot_open(path); return false;
        case WholeRead::cannot_read: failure = cannot_read(path); return false;
        case WholeRead::read: break;
    }
    // A binary file in the place of the .bim or .fam text.
    if (text.find('\0') != std::string::npos) {
        failure = Error{ErrorKind::malformed_input, malformed(path, "not a text file (it holds a NUL byte)")};
        return false;
    }
    return true;
}

// Splits a text file into lines (LF, optionally CR LF; a last line without a
// line end counts) and each line into its blank- or tab-separated columns.
// Calls `take(line_number, columns)` for every line; stops when it returns
// false. Lines must have exactly COLUMNS columns.
template <typename Take>
bool for_each_line(const std::string& path, const std::string& text, const char* kind, Failure& failure,
                   Take take) {
    std::string_view columns[COLUMNS];
    size_t line_number = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        size_t stop = end;
        if (stop > at && text[stop - 1] == '\r') --stop;
        ++line_number;
        const int count = split_columns(std::string_view(text.data() + at, stop - at), columns, COLUMNS);
        if (count != COLUMNS) {
            failure = Error{ErrorKind::malformed_input,
                            malformed_line(path, line_number,
                                           std::to_string(count) + (count == 1 ? " column" : " columns") + ", but a " +
                                               kind + " line has " + std::to_string(COLUMNS))};
            return false;
        }
        if (!take(line_number, columns)) return false;
        at = end + 1;
    }
    return true;
}

// 32 samples of PLINK 2-bit values (low pair first) -> the two plane bit
// strings: plane 0 in the low 32 bits, plane 1 in the high 32 bits.
//
// PLINK value (hi lo) and stored v = (code + 1) & 3, bits (v1 v0):
//   00 hom A1, code 2 -> 11     01 missing, code 3 -> 00
//   10 het,    code 1 -> 10     11 hom A2,  code 0 -> 01
// so v1 = !lo and v0 = !(lo ^ hi), computed for all pairs at once; then the
// even (v0) and odd (v1) bits are gathered into the two halves.
constexpr uint64_t bed_word_to_planes(uint64_t bed) {
    constexpr uint64_t even = 0x5555555555555555ull;
    const uint64_t lo = bed & even;
    const uint64_t hi = (bed >> 1) & even;
    uint64_t x = (~(lo ^ hi) & even) | ((~lo & even) << 1);
    uint64_t t = 0;
    t = (x ^ (x >> 1)) & 0x2222222222222222ull, x ^= t ^ (t << 1);
    t = (x ^ (x >> 2)) & 0x0C0C0C0C0C0C0C0Cull, x ^= t ^ (t << 2);
    t = (x ^ (x >> 4)) & 0x00F000F000F000F0ull, x ^= t ^ (t << 4);
    t = (x ^ (x >> 8)) & 0x0000FF000000FF00ull, x ^= t ^ (t << 8);
    t = (x ^ (x >> 16)) & 0x00000000FFFF0000ull, x ^= t ^ (t << 16);
    return x;
}

// The transform writes the program's encoding of each PLINK value.
constexpr bool bed_value_encodes(uint64_t pair, int code) {
    const uint64_t planes = bed_word_to_planes(pair);
    return static_cast<int>((planes & 1) | ((planes >> 32 & 1) << 1)) == encode_genotype(code);
}
static_assert(bed_value_encodes(0, 2) && bed_value_encodes(1, MISSING_GENOTYPE) && bed_value_encodes(2, 1) &&
              bed_value_encodes(3, 0));

// One variant's block of `block_bytes` .bed bytes -> its two plane rows of
// `words` words each. Bits past the last sample are cleared whatever the
// block's padding holds.
void transform_block(const unsigned char* block, size_t block_bytes, int sample_count, int words,
                     uint64_t* plane0, uint64_t* plane1) {
    const size_t full_words = block_bytes / 16;
    for (size_t w = 0; w < full_words; ++w) {
        uint64_t a, b;
        std::memcpy(&a, block + 16 * w, 8);
        std::memcpy(&b, block + 16 * w + 8, 8);
        const uint64_t pa = bed_word_to_planes(a), pb = bed_word_to_planes(b);
        plane0[w] = (pa & 0xFFFFFFFFull) | (pb << 32);
        plane1[w] = (pa >> 32) | (pb & 0xFFFFFFFF00000000ull);
    }
    if (full_words < static_cast<size_t>(words)) {
        unsigned char tail[16] = {};
        std::memcpy(tail, block + 16 * full_words, block_bytes - 16 * full_words);
        uint64_t a, b;
        std::memcpy(&a, tail, 8);
        std::memcpy(&b, tail + 8, 8);
        const uint64_t pa = bed_word_to_planes(a), pb = bed_word_to_planes(b);
        plane0[full_words] = (pa & 0xFFFFFFFFull) | (pb << 32);
        plane1[full_words] = (pa >> 32) | (pb & 0xFFFFFFFF00000000ull);
    }
    if (sample_count % 64 != 0) {
        const uint64_t keep = (uint64_t{1} << (sample_count % 64)) - 1;
        plane0[words - 1] &= keep;
        plane1[words - 1] &= keep;
    }
}

// A .bim position: a whole number of base pairs in the 64-bit range. PLINK
// marks a variant to skip with a negative position; it is kept here as
// having none (-1), as a position that is not given is.
std::optional<int64_t> bim_position(std::string_view text) {
    const bool negative = !text.empty() && text[0] == '-';
    const std::string_view digits = negative ? text.substr(1) : text;
    if (digits.empty()) return std::nullopt;
    int64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        if (value > (INT64_MAX - (c - '0')) / 10) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -1 : value;
}

// Variant IDs (column 2) of every .bim line, in order, with the chromosome
// (column 1) and the base-pair position (column 4: a whole number, -1 when
// negative).
bool read_variant_ids(const std::string& path, std::vector<std::string>& names, std::vector<std::string>& chromosomes,
                      std::vector<int64_t>& positions, Failure& failure) {
    std::string text;
    if (!read_whole(path, text, failure)) return false;
    return for_each_line(path, text, ".bim", failure, [&](size_t line, const std::string_view* columns) {
        if (names.size() >= static_cast<size_t>(INT_MAX - 1)) {
            failure = Error{ErrorKind::inconsistent_input, malformed_line(path, line, "too many variants")};
            return false;
        }
        const std::string problem = locus_name_problem(columns[1]);
        if (!problem.empty()) {
            failure = Error{ErrorKind::malformed_input,
                            malformed_line(path, line, "variant ID " + quoted(printable_name(columns[1])) + " " +
                                                           problem + "; " + LOCUS_NAME_RULE)};
            return false;
        }
        const std::optional<int64_t> position = bim_position(columns[3]);
        if (!position) {
            failure = Error{ErrorKind::malformed_input,
                            malformed_line(path, line, "position " + quoted(printable_name(columns[3])) +
                                                           " is not a whole number of base pairs in the 64-bit range")};
            return false;
        }
        names.emplace_back(columns[1]);
        chromosomes.emplace_back(columns[0]);
        positions.push_back(*position);
        return true;
    });
}

// Class labels from the phenotype (column 6) of every .fam line, in order,
// the FID and IID (columns 1 and 2) and the sexes (column 5). A sample
// without a case/control phenotype has no class, and dropping it would shift
// every later sample against its .bed bits, so it is refused.
bool read_samples(const std::string& path, PhenotypeCoding coding, std::vector<uint8_t>& labels,
                  std::vector<Sex>& sexes, std::vector<std::string>& family_ids, std::vector<std::string>& ids,
                  Failure& failure) {
    std::string text;
    if (!read_whole(path, text, failure)) return false;
    const bool zero_one = coding == PhenotypeCoding::zero_one;
    const std::string_view control = zero_one ? "0" : "1", case_code = zero_one ? "1" : "2";
    std::vector<std::string_view> phenotypes;
    std::vector<size_t> lines;
    const bool read = for_each_line(path, text, ".fam", failure, [&](size_t line, const std::string_view* columns) {
        if (phenotypes.size() >= static_cast<size_t>(INT_MAX)) {
            failure = Error{ErrorKind::inconsistent_input, malformed_line(path, line, "too many samples")};
            return false;
        }
        phenotypes.push_back(columns[5]);
        lines.push_back(line);
        sexes.push_back(sex_of_fam_code(columns[4]));
        family_ids.emplace_back(columns[0]);
        ids.emplace_back(columns[1]);
        return true;
    });
    if (!read) return false;
    // Phenotypes of 0 and 1 (and -9) alone are a file coded as PLINK's --1 reads.
    const bool looks_zero_one =
        std::all_of(phenotypes.begin(), phenotypes.end(),
                    [](std::string_view p) { return p == "0" || p == "1" || p == "-9"; }) &&
        std::find(phenotypes.begin(), phenotypes.end(), "0") != phenotypes.end();
    for (size_t i = 0; i < phenotypes.size(); ++i) {
        if (phenotypes[i] == control || phenotypes[i] == case_code) continue;
        std::string what = "phenotype " + quoted(std::string(phenotypes[i])) + " is not " + std::string(control) +
                           " (control) or " + std::string(case_code) + " (case)";
        if (zero_one) what += ", as pheno_coding 01 reads";
        else if (looks_zero_one)
            what += "; the file's phenotypes are 0 and 1, as a file coded 0 (control) and 1 (case) reads: write 1 "
                    "for a control and 2 for a case, or set pheno_coding 01";
        failure = Error{ErrorKind::malformed_input, malformed_line(path, lines[i], what)};
        return false;
    }
    for (const std::string_view phenotype : phenotypes) labels.push_back(phenotype == case_code ? 1 : 0);
    return true;
}

Failure fail(GenotypeData& data, Error error) {
    data = GenotypeData{};
    return error;
}

Error malformed_bed(const std::string& path, const std::string& what) {
    return Error{ErrorKind::malformed_input, malformed(path, what)};
}

}  // namespace

std::string plink_companion_path(const std::string& bed_path, const char* extension) {
    const size_t n = bed_path.size();
    if (!is_plink_bed_path(bed_path)) return bed_path + extension;
    std::string companion = bed_path.substr(0, n - 4) + extension;
    if (bed_path.compare(n - 4, 4, ".BED") == 0)
        for (size_t i = n - 4; i < companion.size(); ++i)
            companion[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(companion[i])));
    return companion;
}

Failure parse_plink_fileset(const std::string& bed_path, GenotypeData& data, PhenotypeCoding coding) {
    data = GenotypeData{};
    const std::string bim_path = plink_companion_path(bed_path, ".bim");
    const std::string fam_path = plink_companion_path(bed_path, ".fam");

    // The .bed header first: a file that is not a SNP-major .bed at all is
    // the likeliest mistake, and says more than a count mismatch would.
    RegularFile bed;
    if (bed.open(bed_path) != RegularFile::Outcome::opened) return fail(data, cannot_open(bed_path));
    unsigned char header[BED_HEADER];
    const long long header_got = bed.read_up_to(header, BED_HEADER);
    if (header_got < 0) return fail(data, cannot_read(bed_path));
    if (header_got < static_cast<long long>(BED_HEADER) || header[0] != 0x6c || header[1] != 0x1b)
        return fail(data, malformed_bed(bed_path, "not a PLINK 1 .bed file (wrong magic number)"));
    if (header[2] == 0x00)
        return fail(data, malformed_bed(bed_path, "sample-major .bed files are not supported"));
    if (header[2] != 0x01)
        return fail(data, malformed_bed(bed_path, "not a PLINK 1 .bed file (unknown mode byte)"));

    // Nothing is stored in `data` before the counts have been checked, so
    // every refusal up to there leaves it as empty as it was made above.
    std::vector<std::string> names, chromosomes;
    std::vector<int64_t> positions;
    std::vector<uint8_t> labels;
    std::vector<Sex> sexes;
    std::vector<std::string> family_ids, ids;
    Failure failure;
    if (!read_variant_ids(bim_path, names, chromosomes, positions, failure) ||
        !read_samples(fam_path, coding, labels, sexes, family_ids, ids, failure))
        return failure;

    const int locus_count = static_cast<int>(names.size());
    const int sample_count = static_cast<int>(labels.size());
    const size_t block_bytes = (static_cast<size_t>(sample_count) + 3) / 4;
    const uint64_t expected = BED_HEADER + static_cast<uint64_t>(locus_count) * block_bytes;
    // A .bed that does not fit its .bim and .fam.
    if (bed.size() != expected)
        return fail(data, Error{ErrorKind::inconsistent_input,
                    malformed(bed_path, std::to_string(bed.size()) + " bytes, but " +
                                            std::to_string(locus_count) + " variants x " +
                                            std::to_string(sample_count) + " samples need " +
                                            std::to_string(expected))});

    // A fileset too big for the machine is refused before anything is
    // allocated, rather than ending in an allocation failure or in swapping.
    const uint64_t words = (static_cast<uint64_t>(sample_count) + 63) / 64;
    const size_t blocks_per_read =
        block_bytes > 0 ? std::min<size_t>(locus_count, std::max<size_t>(1, READ_CHUNK / block_bytes)) : 0;
    const uint64_t need = static_cast<uint64_t>(locus_count) * 2 * words * sizeof(uint64_t)  // planes
                          + words * sizeof(uint64_t) + static_cast<uint64_t>(sample_count)  // class plane, classes
                          + blocks_per_read * block_bytes;                                  // read buffer
    if (Failure refusal = memory_suffices(bed_path, locus_count, sample_count, need)) return fail(data, *refusal);

    allocate_genotype_data(data, locus_count, sample_count);
    names.emplace_back(PLINK_CLASS_COLUMN_NAME);
    data.locus_names = std::move(names);
    data.locus_chromosomes = std::move(chromosomes);
    data.locus_positions = std::move(positions);
    data.sample_family_ids = std::move(family_ids);
    data.sample_ids = std::move(ids);
    for (int s = 0; s < sample_count; ++s) {
        set_class_label(data, s, labels[s]);
        if (sexes[s] == Sex::male) set_male(data, s);
    }

    // Whole variant blocks per read, so that no block straddles two reads.
    if (block_bytes > 0 && locus_count > 0) {
        std::vector<unsigned char> buffer(blocks_per_read * block_bytes);
        const int words = data.words_per_locus;
        for (int locus = 0; locus < locus_count;) {
            const size_t blocks = std::min<size_t>(blocks_per_read, static_cast<size_t>(locus_count - locus));
            const size_t want = blocks * block_bytes;
            if (bed.read_up_to(buffer.data(), want) != static_cast<long long>(want))
                return fail(data, cannot_read(bed_path));
            for (size_t b = 0; b < blocks; ++b, ++locus) {
                uint64_t* plane0 = data.planes.data() + static_cast<size_t>(locus) * 2 * words;
                transform_block(buffer.data() + b * block_bytes, block_bytes, sample_count, words, plane0,
                                plane0 + words);
            }
        }
    }
    return std::nullopt;
}
